// Boots the game's real scenes headless, as the executable does, and checks the scene
// flow and what is left in the preferences store.
#include "tests/app/AppTestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"

#include <cstdlib>

namespace {

using eng::Prefs;

struct Boot {
    std::vector<std::string> scenes;
    std::vector<float> times;   // unscaled time of each load
    std::vector<std::string> log;
    bool debugOutput = true; // the log's debug switch at the end of the run
};

class PlayBootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ResetRunState(false);
        eng::Settings::Clear();
        ASSERT_TRUE(eng::Settings::LoadDefault());
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-play-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dataDir = pattern;
    }
    void TearDown() override
    {
        eng::Log::SetSink(nullptr);
        apptest::ResetRunState(false);
        eng::Settings::Clear();
        std::filesystem::remove_all(m_dataDir);
    }

    // One run of the game: open the store, load the start scene, run frames, shut down.
    Boot Run(int frames = 300)
    {
        apptest::ResetRunState(false);
        Boot boot;
        eng::Log::SetSink([&boot](eng::LogLevel, std::string_view line) { boot.log.emplace_back(line); });
        eng::Application::persistentDataPath = m_dataDir;
        EXPECT_TRUE(Prefs::Open(m_dataDir));
        const int token = eng::SceneManager::AddSceneLoaded([&boot](eng::Scene& scene, eng::LoadSceneMode) {
            boot.scenes.push_back(scene.name());
            boot.times.push_back(eng::Time::unscaledTime);
        });
        const std::string start = eng::Settings::GetString("game.start_scene");
        EXPECT_EQ(start, "FirstScene");
        eng::SceneManager::LoadScene(start);
        for (int i = 0; i < frames; ++i)
            eng::Engine::Frame(1.0f / 60.0f);
        eng::SceneManager::RemoveSceneLoaded(token);
        boot.debugOutput = eng::Log::IsEnabled();
        eng::Log::Info("boot test: info");
        eng::Log::Warning("boot test: warning");
        apptest::ResetRunState(false); // closes the store, as the game does on quit
        eng::Log::SetSink(nullptr);
        return boot;
    }
    // Reads a stored integer straight from the file, as another run would.
    int Stored(std::string_view key, int absent = -999)
    {
        Prefs::Open(m_dataDir);
        const int value = Prefs::GetInt(key, absent);
        Prefs::Close();
        return value;
    }
    void Store(std::string_view key, int value)
    {
        Prefs::Open(m_dataDir);
        Prefs::SetInt(key, value);
        Prefs::Close();
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string m_dataDir;
};

TEST_F(PlayBootTest, FreshInstallBootsIntoTheFirstLevel)
{
    ASSERT_TRUE(eng::SceneManager::SceneExists("FirstScene")) << "assets from " << eng::Resources::AssetDir();
    const Boot boot = Run();
    ASSERT_EQ(boot.scenes, (std::vector<std::string>{"FirstScene", "LoadingScene", "IngameFirstLevelScene"}));
    EXPECT_GT(boot.times[2] - boot.times[1], 1.0f); // the loading scene's time on screen
    // The shipped settings switch the debug output off when the loader starts: the
    // scene change after it writes no line, while warnings and errors still would.
    EXPECT_TRUE(Contains(boot.log, "scene loaded: FirstScene"));
    EXPECT_FALSE(Contains(boot.log, "scene loaded: IngameFirstLevelScene"));
    EXPECT_FALSE(boot.debugOutput);
    EXPECT_FALSE(Contains(boot.log, "boot test: info"));
    EXPECT_TRUE(Contains(boot.log, "boot test: warning"));

    EXPECT_EQ(Stored(UserData::NEW_VERSION), 1);
    EXPECT_EQ(Stored(UserData::CURR_LEVEL), 0);
    EXPECT_EQ(Stored(UserStorage::RUN_APP), 1);
}

TEST_F(PlayBootTest, LaterRunsGoThroughTheSceneOfTheStoredLevel)
{
    Run(); // a first run marks the data as current
    struct Case {
        int level;
        std::vector<std::string> scenes; // accepted level scenes
    };
    const Case cases[] = {
        {1, {"LoadLevelMap1Scene"}},
        {15, {"LoadLevelMap2Scene"}},
        {44, {"LoadLevelMap3Scene"}},
        {45, {"IngameMap2RandomScene", "IngameMap3RandomScene"}},
    };
    int runs = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Store(UserData::CURR_LEVEL, c.level);
        const Boot boot = Run();
        ++runs;
        // The level-loader scene hands its level over to the game scene.
        ASSERT_EQ(boot.scenes.size(), 4u);
        EXPECT_EQ(boot.scenes[3], "IngameScene");
        EXPECT_EQ(boot.scenes[0], "FirstScene");
        EXPECT_EQ(boot.scenes[1], "LoadingScene");
        EXPECT_TRUE(Contains(c.scenes, boot.scenes[2])) << boot.scenes[2];
        EXPECT_EQ(Stored(UserData::CURR_LEVEL), c.level);
        EXPECT_EQ(Stored(UserStorage::RUN_APP), runs);
    }
    // The random level drawn for 45 is kept for the retry.
    const int drawn = Stored(UserData::LAST_LEVEL_PLAYING);
    EXPECT_GE(drawn, 15);
    EXPECT_LE(drawn, 43);
    const Boot retry = Run();
    ASSERT_EQ(retry.scenes.size(), 4u);
    EXPECT_EQ(retry.scenes[2], drawn < 30 ? "IngameMap2RandomScene" : "IngameMap3RandomScene");
    EXPECT_EQ(Stored(UserData::LAST_LEVEL_PLAYING), drawn);
}

TEST_F(PlayBootTest, OldVersionDataStartsAgainFromTheFirstLevel)
{
    Store(UserData::CURR_LEVEL, 15); // progress without the version mark
    const Boot boot = Run();
    ASSERT_EQ(boot.scenes.size(), 3u);
    EXPECT_EQ(boot.scenes[2], "IngameFirstLevelScene");
    EXPECT_EQ(Stored(UserData::CURR_LEVEL), 0);
    EXPECT_EQ(Stored(UserData::NEW_VERSION), 1);
}

} // namespace
