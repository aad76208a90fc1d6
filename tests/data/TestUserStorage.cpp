/*
 * Checks the run counter and the leaderboard bests that UserStorage keeps in the preferences. The
 * leaderboard id comes from a setting and serves as the preferences key of the top score, so
 * settings and stored values must be in place before Instance() creates the object. Each test
 * therefore prepares them first, then creates the storage, and compares its own values with the
 * store.
 */
#include "data/UserStorage.h"

#include "TestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using eng::Prefs;

constexpr const char* BOARD = "CgkIboardTOPSCORE1";

class UserStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        Prefs::DeleteAll();
        eng::Settings::Clear();
        eng::Settings::Set(UserStorage::TOP_SCORE_SETTING, BOARD);
        UserStorage::ResetStatics();
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        Prefs::DeleteAll();
        eng::Settings::Clear();
        UserStorage::ResetStatics();
    }
};

TEST_F(UserStorageTest, CountsThisRunBeforeItsFirstFrame)
{
    // A count of 4 becomes 5, while INT_MAX stays as it is, since adding 1 would overflow.
    const std::pair<int, int> cases[] = {{-1, 1}, {4, 5}, {INT_MAX, INT_MAX}}; // stored (-1: absent), after start
    for (const auto& [stored, after] : cases) {
        SCOPED_TRACE(stored);
        // Each pass stands for a new run of the game, so the previous object has to go before the
        // store is prepared.
        eng::Engine::ResetAll();
        UserStorage::ResetStatics();
        Prefs::DeleteAll();
        if (stored >= 0)
            Prefs::SetInt(UserStorage::RUN_APP, stored);
        UserStorage* storage = UserStorage::Instance();
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(storage->m_nRunApp, stored >= 0 ? stored : 0);
        EXPECT_EQ(storage->m_nRateRemainning, 10);
        // Creating the object only reads the count. The key is written in the first frame, so it
        // is still absent if it was absent before.
        EXPECT_EQ(Prefs::HasKey(UserStorage::RUN_APP), stored >= 0);
        eng::Engine::Frame(1.0f / 60.0f);
        EXPECT_EQ(storage->m_nRunApp, after);
        EXPECT_EQ(Prefs::GetInt(UserStorage::RUN_APP), after);
        eng::Engine::Frame(1.0f / 60.0f);
        EXPECT_EQ(Prefs::GetInt(UserStorage::RUN_APP), after); // once per run, not per frame
    }
}

TEST_F(UserStorageTest, TopScoreIsKeptUnderTheLeaderboardIdAndOnlyRaised)
{
    Prefs::SetInt(BOARD, 10);
    UserStorage* storage = UserStorage::Instance();
    EXPECT_EQ(storage->m_leaderboardNames[UserStorage::TOP_SCORE], BOARD);
    EXPECT_EQ(storage->GetLeaderboard(UserStorage::TOP_SCORE), 10);

    struct Case {
        int score;
        bool accepted;
        int best;
    };
    // A score must beat the best strictly: 11 is accepted over 10, but a second 11 is refused and
    // changes nothing.
    const Case cases[] = {
        {10, false, 10}, {5, false, 10}, {-1, false, 10}, {11, true, 11}, {11, false, 11}, {400, true, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(storage->SubmitLeaderboard(UserStorage::TOP_SCORE, c.score), c.accepted);
        EXPECT_EQ(storage->GetLeaderboard(UserStorage::TOP_SCORE), c.best);
        EXPECT_EQ(Prefs::GetInt(BOARD), c.best);
    }
}

TEST_F(UserStorageTest, SlotsWithoutAKeyStayInMemoryAndUnknownSlotsAreRefused)
{
    UserStorage* storage = UserStorage::Instance();
    EXPECT_TRUE(storage->SubmitLeaderboard(UserStorage::TOP_L3, 7));
    EXPECT_EQ(storage->GetLeaderboard(UserStorage::TOP_L3), 7);
    EXPECT_FALSE(Prefs::HasKey(""));

    datatest::LogCapture log;
    // COUNT is one past the last slot, which the message shows as 10. Both bad slots are refused,
    // and reading one gives 0.
    EXPECT_FALSE(storage->SubmitLeaderboard(UserStorage::COUNT, 7));
    EXPECT_FALSE(storage->SubmitLeaderboard(-1, 7));
    EXPECT_EQ(storage->GetLeaderboard(UserStorage::COUNT), 0);
    EXPECT_TRUE(log.Contains("no leaderboard slot 10"));
    EXPECT_TRUE(log.Contains("no leaderboard slot -1"));
}

TEST_F(UserStorageTest, MissingLeaderboardIdIsReportedAndTheBestKeptInMemory)
{
    eng::Settings::Clear();
    // The message is logged while the storage is being created, so the capture has to exist before
    // that.
    datatest::LogCapture log;
    UserStorage* storage = UserStorage::Instance();
    EXPECT_TRUE(log.Contains("\"leaderboard.top_score\" is not set"));
    // A slot without an id still accepts and returns a best, but writes nothing to the store.
    EXPECT_TRUE(storage->SubmitLeaderboard(UserStorage::TOP_SCORE, 3));
    EXPECT_EQ(storage->GetLeaderboard(UserStorage::TOP_SCORE), 3);
    EXPECT_FALSE(Prefs::HasKey(""));
}

} // namespace
