// Record and replay through the game itself: a recorded run played back ends in the
// same state, and a recording is only played with the content it was made with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RecordReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-replay-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Runs the game with args; returns its exit status, its output in `out`.
    int Game(const std::string& args, std::string& out, const std::string& env = {})
    {
        const std::string outFile = (m_dir / "out.txt").string();
        const std::string command = "cd '" + m_dir.string() + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LP_NUM_THREADS=2 " + env +
                                    " '" VANTREL_GAME "' " + args + " >'" + outFile + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(outFile);
        std::stringstream text;
        text << in.rdbuf();
        out = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string State(const std::string& out)
    {
        const size_t at = out.find("\nstate ");
        return at == std::string::npos ? std::string() : out.substr(at + 7, 16);
    }
    void RecordAndReplay(const std::string& run, const std::string& env = {})
    {
        std::string recorded, replayed;
        ASSERT_EQ(Game(run + " --record run.txt", recorded, env), 0) << recorded;
        ASSERT_FALSE(State(recorded).empty()) << recorded;
        ASSERT_EQ(Game("--replay run.txt", replayed, env), 0) << replayed;
        EXPECT_EQ(State(replayed), State(recorded)) << replayed;
        EXPECT_NE(replayed.find("replay: the state matches the recording"), std::string::npos) << replayed;
    }

    std::string Recording() const
    {
        std::ifstream in(m_dir / "run.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_dir;
};

TEST_F(RecordReplayTest, ABotRunOfThreeLevelsReplaysToTheSameState)
{
    std::string out;
    ASSERT_EQ(Game("--headless --autoplay --levels 1 --data-dir data", out), 0) << out; // a store to start from
    RecordAndReplay("--headless --autoplay --levels 3 --data-dir data");
    EXPECT_NE(Recording().find("\npref int CURR_LEVEL 1\n"), std::string::npos) << "the store it started from";
}

TEST_F(RecordReplayTest, ARunWithScriptedTapsReplaysToTheSameState)
{
    // The taps look at drawn frames: this run renders offscreen, and so does its replay.
    // Under the sanitizers the GL driver's exit-time leaks are its own (see
    // tests/support/GLDriverLeaks.cpp); the bot run above checks the game's.
    RecordAndReplay("--headless --frames 300 --tap SelectedButton --screenshot shot.png --data-dir data",
                    "LSAN_OPTIONS=detect_leaks=0");
    EXPECT_NE(Recording().find("\ndown "), std::string::npos) << "the tap is in the recording";
    EXPECT_NE(Recording().find("\nrender 1\n"), std::string::npos);
}

TEST_F(RecordReplayTest, ARecordingMadeWithOtherLevelFilesIsRefused)
{
    // A copy of the game's assets with one level changed.
    const fs::path assets = m_dir / "assets";
    fs::copy(VANTREL_ASSETS, assets, fs::copy_options::recursive);
    {
        std::ofstream level(assets / "Levels" / "Level2.json", std::ios::app);
        level << "\n";
    }
    std::string out;
    ASSERT_EQ(Game("--headless --frames 120 --data-dir data --record other.txt", out, "VANTREL_ASSETS='" + assets.string() + "'"), 0)
        << out;
    EXPECT_EQ(Game("--replay other.txt", out), 2);
    EXPECT_NE(out.find("other.txt was recorded with other game content"), std::string::npos) << out;
    EXPECT_EQ(out.find("\nstate "), std::string::npos) << "nothing was played";

    // A cut or foreign file is refused with its line.
    std::ofstream(m_dir / "cut.txt") << "vantrel-replay 1\ncontent 0123456789abcdef\nseed 1\ndt 0 0x1p-6\n";
    EXPECT_EQ(Game("--replay cut.txt", out), 2);
    EXPECT_NE(out.find("cut.txt: line 4: cut short: no end line"), std::string::npos) << out;
    std::ofstream(m_dir / "foreign.txt") << "hello\n";
    EXPECT_EQ(Game("--replay foreign.txt", out), 2);
    EXPECT_NE(out.find("foreign.txt: line 1: not a vantrel recording"), std::string::npos) << out;
    EXPECT_EQ(Game("--replay foreign.txt --seed 3", out), 2);
    EXPECT_NE(out.find("--replay plays the recording as it was"), std::string::npos) << out;
}

} // namespace
