#include "gameplay/level/TqLevelLoader.h"

#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using eng::Prefs;

class LevelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Random::InitState(11);
        // The sink holds this fixture, so TearDown has to remove it; a later log line would write
        // into a destroyed vector.
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { m_log.emplace_back(line); });
    }
    void TearDown() override
    {
        eng::Log::SetSink(nullptr);
        Prefs::DeleteAll();
        UserData::ResetCaches();
    }
    static void SetLevel(int n) { UserData::SetCurrLevel(n); }
    // A fresh draw for the current level number, as a new attempt after a pass would see it.
    static int Draw()
    {
        // -1 stands for no stored choice; without it GetLevel would answer the previous draw
        // again.
        UserData::SetLastLevelPlaying(-1);
        return TqLevelLoader::GetLevel();
    }
    bool Logged(const std::string& part) const
    {
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> m_log;
};

TEST_F(LevelLoaderTest, FixedLevelsPickTheirMapScene)
{
    struct Case {
        int n;
        const char* scene;
        int level;
    };
    // The rows sit on the edges of the bands: 1 to 14, 15 to 29 and 30 to 44, with 0 on its own.
    const Case cases[] = {
        {0, "IngameFirstLevelScene", 0}, {1, "LoadLevelMap1Scene", 1},  {14, "LoadLevelMap1Scene", 14},
        {15, "LoadLevelMap2Scene", 15},  {29, "LoadLevelMap2Scene", 29}, {30, "LoadLevelMap3Scene", 30},
        {44, "LoadLevelMap3Scene", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SetLevel(c.n);
        EXPECT_EQ(TqLevelLoader::GetLoadLevelScene(), c.scene);
        EXPECT_EQ(TqLevelLoader::GetLevel(), c.level);
        EXPECT_EQ(UserData::GetLastLevelPlaying(), -1); // fixed levels store no choice
    }
}

TEST_F(LevelLoaderTest, RandomLevelsAvoidEveryThirdIdAndChooseTheirScene)
{
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        eng::Random::InitState(seed);
        // Spreads the level number over 45 to 51: seed 7 gives 45, seed 13 gives 51.
        SetLevel(45 + static_cast<int>(seed % 7));
        UserData::SetLastLevelPlaying(-1);
        const std::string scene = TqLevelLoader::GetLoadLevelScene();
        const int level = UserData::GetLastLevelPlaying();
        ASSERT_GE(level, 15);
        ASSERT_LE(level, 43);
        // Drops 17, 20 and so on up to 41, nine of the 29 ids from 15 to 43, which leaves the 20
        // counted below.
        ASSERT_NE((level + 1) % 3, 0) << level;
        EXPECT_EQ(scene, level < 30 ? "IngameMap2RandomScene" : "IngameMap3RandomScene") << level;
        EXPECT_EQ(TqLevelLoader::GetLevel(), level);
        seen.insert(level);
    }
    EXPECT_EQ(seen.size(), 20u); // every allowed id turns up
}

TEST_F(LevelLoaderTest, RetryReplaysTheStoredRandomLevel)
{
    SetLevel(50);
    const int first = TqLevelLoader::GetLevel();
    const std::string scene = TqLevelLoader::GetLoadLevelScene();
    for (int retry = 0; retry < 20; ++retry) {
        UserData::ResetCaches(); // as after a restart of the game
        EXPECT_EQ(TqLevelLoader::GetLevel(), first);
        EXPECT_EQ(TqLevelLoader::GetLoadLevelScene(), scene);
    }
    // Passing the level clears the choice.
    UserData::NextLevel();
    EXPECT_EQ(UserData::GetLastLevelPlaying(), -1);
}

TEST_F(LevelLoaderTest, DrawSkipsTheFiveMostRecentLevelsOfTheRotatedList)
{
    // Seven appends fill the list; the eighth goes to the front and pushes the last out:
    // [25, 15, 16, 18, 19, 21, 22], of which the first five are avoided.
    for (int level : {15, 16, 18, 19, 21, 22, 24, 25})
        UserData::SetLastRandomLevel(level);
    ASSERT_EQ(UserData::GetLastRandomLevel(0), 25);
    ASSERT_EQ(UserData::GetLastRandomLevel(6), 22);

    SetLevel(45);
    std::set<int> drawn;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        eng::Random::InitState(seed);
        // The draws must leave the list of recent levels alone, or the five avoided ids would
        // shift from seed to seed.
        drawn.insert(Draw());
    }
    for (int recent : {25, 15, 16, 18, 19})
        EXPECT_EQ(drawn.count(recent), 0u) << recent;
    // Beyond the first five slots, and dropped from the list: allowed again.
    EXPECT_EQ(drawn.count(21), 1u);
    EXPECT_EQ(drawn.count(22), 1u);
    EXPECT_EQ(drawn.count(24), 1u);
    // 20 allowed ids less the five avoided.
    EXPECT_EQ(drawn.size(), 15u);
}

TEST_F(LevelLoaderTest, DamagedStoredValuesAreReportedAndReplaced)
{
    eng::Prefs::SetInt(UserData::CURR_LEVEL, -3); // as a damaged store holds it
    UserData::ResetCaches();
    EXPECT_EQ(TqLevelLoader::GetLoadLevelScene(), "IngameFirstLevelScene");
    EXPECT_TRUE(Logged("stored CURR_LEVEL is -3; using 0"));

    SetLevel(60);
    for (int bad : {7, 45, -5}) {
        SCOPED_TRACE(bad);
        m_log.clear();
        UserData::SetLastLevelPlaying(bad);
        const int level = TqLevelLoader::GetLevel();
        EXPECT_TRUE(TqLevelLoader::IsRandomLevelAllowed(level));
        EXPECT_GE(level, 15);
        EXPECT_EQ(UserData::GetLastLevelPlaying(), level);
        EXPECT_TRUE(Logged("stored LAST_LEVEL_PLAYING is " + std::to_string(bad)));
    }
}

} // namespace
