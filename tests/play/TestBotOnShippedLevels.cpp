// The bot over every shipped level and a few random ones, from a fresh install, with
// several seeds: every level is won, and no line reports a stall, a bot that gave up
// waiting, or a content fault (other than the known layout faults still to be mended).
#include "tests/play/AutoPlaySupport.h"
#include "tests/play/KnownContentFaults.h"

#include "engine/core/Log.h"
#include "gameplay/level/TqLevelLoader.h"

#include <algorithm>
#include <set>

namespace {

using autoplaytest::AutoPlayTest;
using autoplaytest::StartsWith;

// The shipped levels and then a few random ones.
constexpr int LEVELS = 48;
// Several times the longest level: a run that takes longer has stalled.
constexpr int FRAMES_PER_LEVEL = 4000;

class BotOnShippedLevelsTest : public AutoPlayTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override
    {
        eng::Log::SetSink(nullptr);
        AutoPlayTest::TearDown();
    }
};

TEST_P(BotOnShippedLevelsTest, WinsEveryLevelWithoutAFaultLine)
{
    static_assert(LEVELS > TqLevelLoader::LEVELS_PER_MAP * 3, "the run goes past the shipped levels");
    const uint64_t seed = static_cast<uint64_t>(GetParam());
    std::vector<std::string> errors;
    std::vector<std::string> known;
    std::vector<std::string> warnings;
    Boot(true, seed);
    eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Info)
            return;
        if (level == eng::LogLevel::Warning) {
            warnings.emplace_back(line);
            return;
        }
        const bool contentFault = line.find("content fault") != std::string_view::npos;
        (contentFault && playtest::FindKnownContentFault(line) ? known : errors).emplace_back(line);
    });
    AutoPlayer* bot = Play(0.0f, LEVELS, seed, LEVELS * FRAMES_PER_LEVEL);

    const auto lines = LevelLines();
    const auto won = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return StartsWith(l, "level ") && l.find(" won ") != std::string::npos;
    });
    EXPECT_EQ(lines.size(), static_cast<size_t>(LEVELS)) << "stalled at " << AutoPlayer::LevelName()
                                                         << "; the bot was at: " << bot->Status();
    EXPECT_EQ(won, static_cast<long>(lines.size()));
    EXPECT_EQ(bot->GiveUps(), 0);
    std::string all;
    for (const auto& e : errors)
        all += e + "\n";
    EXPECT_TRUE(errors.empty()) << all;
    for (const auto& w : warnings) // physics after a hit, not faults: shown for the record
        std::printf("note: %s\n", w.c_str());
    for (const auto& k : known)
        std::printf("known layout fault: %s\n", k.c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, BotOnShippedLevelsTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Seed" + std::to_string(info.param); });

} // namespace
