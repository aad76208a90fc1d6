/*
 * Checks the once-a-day gift rule against a calendar that the test itself controls. The fixture
 * hands m_today to DailyReward as its clock; a test moves that date or acts out a restart, calls
 * Check(), and then reads the count of days and the last-day key back from UserData. Stored
 * preferences outlive a restart while the run state and the caches do not, so which of them a test
 * drops decides what it proves. The two CalendarTest cases stand apart from the fixture and cover
 * date arithmetic and the key format.
 */
#include "data/DailyReward.h"
#include "data/UserData.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// A fresh install whose calendar is m_today; NextRun() stands for quitting and
// starting the game again (the store stays, the run's state goes).
class DailyRewardTest : public ::testing::Test {
protected:
    // The store is emptied before the caches are dropped, so that a later read cannot bring back a
    // value left by an earlier test.
    void SetUp() override
    {
        eng::Prefs::DeleteAll();
        eng::Settings::Clear();
        UserData::ResetCaches();
        NextRun();
    }
    // The installed clock holds a pointer to this fixture, so nothing may ask for the date through
    // it once the test has ended.
    void TearDown() override
    {
        DailyReward::ResetRunState();
        eng::Settings::Clear();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
    }
    // The clock goes in after the run state is reset. The lambda reads m_today at each call, so
    // NextDay takes effect without installing it again.
    void NextRun()
    {
        DailyReward::ResetRunState();
        UserData::ResetCaches();
        DailyReward::SetClock([this] { return m_today; });
    }
    void NextDay(int days = 1) { m_today = DailyReward::AddDays(m_today, days); }
    // A player who chose a character in an earlier run.
    static void Returning() { UserData::SetCurrCharacter(3); }

    // Two days before a leap day, so tests that step forward one day at a time cross both 29
    // February and the change of month.
    CalendarDate m_today{2024, 2, 27};
};

TEST_F(DailyRewardTest, FirstGameSetsCharacterZeroAndOffersNoGiftThatRun)
{
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::ChooseCharacter);
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);
    EXPECT_TRUE(DailyReward::IsFirstGame());
    EXPECT_EQ(UserData::GetConsecutiveDays(), 0);
    EXPECT_EQ(UserData::GetLastDay(), "");

    // The flag holds for the whole run, even past midnight.
    NextDay();
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::None);
    EXPECT_EQ(UserData::GetConsecutiveDays(), 0);

    // The next run, on any day, offers day 1.
    NextRun();
    EXPECT_FALSE(DailyReward::IsFirstGame());
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::OpenReward);
    EXPECT_EQ(UserData::GetConsecutiveDays(), 1);
    EXPECT_EQ(UserData::GetLastDay(), "2024-02-28");
}

TEST_F(DailyRewardTest, EachDayWithPlayAdvancesTheCycleOfNineOnce)
{
    Returning();
    // Eleven days of play: the ninth offers 9, the tenth wraps to 1 and the eleventh offers 2.
    const std::vector<int> offered = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2};
    for (size_t i = 0; i < offered.size(); ++i) {
        SCOPED_TRACE(DailyReward::TodayKey());
        EXPECT_EQ(DailyReward::Check(), DailyCheckResult::OpenReward);
        EXPECT_EQ(UserData::GetConsecutiveDays(), offered[i]);
        // Starting the level scene again that day, in this run or the next, offers nothing.
        EXPECT_EQ(DailyReward::Check(), DailyCheckResult::None);
        // With the run state and caches gone, the next refusal can rest only on what was stored.
        NextRun();
        EXPECT_EQ(DailyReward::Check(), DailyCheckResult::None);
        EXPECT_EQ(UserData::GetConsecutiveDays(), offered[i]);
        NextDay();
    }
}

TEST_F(DailyRewardTest, MissedDaysDoNotResetAndAClockSetBackCountsAsANewDay)
{
    Returning();
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::OpenReward);
    // The date becomes 2024-04-07 and the count goes from 1 to 2, so a gap costs nothing.
    NextDay(40);
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::OpenReward);
    EXPECT_EQ(UserData::GetConsecutiveDays(), 2);
    // Back to 2024-04-04. A day counts as new when its key differs from the stored one, not when
    // it is later, so the count reaches 3.
    NextDay(-3);
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::OpenReward);
    EXPECT_EQ(UserData::GetConsecutiveDays(), 3);
    EXPECT_EQ(UserData::GetLastDay(), DailyReward::DayKey(m_today));
}

TEST_F(DailyRewardTest, DayOffsetSettingMovesTheCalendarDay)
{
    Returning();
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::OpenReward);
    // The offset is added to the clock's date: 27 February plus 1 gives a key unlike the stored
    // one, so a second gift is due although m_today has not moved.
    eng::Settings::Set(DailyReward::DAY_OFFSET_SETTING, "1");
    EXPECT_EQ(DailyReward::TodayKey(), "2024-02-28");
    EXPECT_EQ(DailyReward::Check(), DailyCheckResult::OpenReward);
    EXPECT_EQ(UserData::GetConsecutiveDays(), 2);
    eng::Settings::Set(DailyReward::DAY_OFFSET_SETTING, "-365");
    EXPECT_EQ(DailyReward::TodayKey(), "2023-02-27");

    // A value that is not a whole number is logged and counts as no offset.
    datatest::LogCapture log;
    eng::Settings::Set(DailyReward::DAY_OFFSET_SETTING, "tomorrow");
    EXPECT_EQ(DailyReward::TodayKey(), "2024-02-27");
    EXPECT_TRUE(log.Contains("clock.day_offset")) << log.All();
}

TEST(CalendarTest, AddingDaysFollowsTheCalendar)
{
    struct Case {
        CalendarDate from;
        long long days;
        const char* key;
    };
    // 2000 is a leap year because 400 divides it, 1900 is not. The long step is 400 x 365 + 97
    // leap days = 146097.
    const std::vector<Case> cases = {
        {{2024, 2, 28}, 1, "2024-02-29"},  {{2023, 2, 28}, 1, "2023-03-01"},   {{2000, 2, 28}, 1, "2000-02-29"},
        {{1900, 2, 28}, 1, "1900-03-01"},  {{2023, 12, 31}, 1, "2024-01-01"},  {{2024, 3, 1}, -1, "2024-02-29"},
        {{1970, 1, 1}, -1, "1969-12-31"},  {{2024, 1, 31}, 30, "2024-03-01"},  {{2024, 6, 15}, 0, "2024-06-15"},
        {{2024, 1, 1}, 146097, "2424-01-01"}, // one whole 400-year cycle
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyReward::DayKey(DailyReward::AddDays(c.from, c.days)), c.key)
            << DailyReward::DayKey(c.from) << " + " << c.days;
}

TEST(CalendarTest, DeviceClockGivesAStableDateKey)
{
    DailyReward::ResetRunState();
    eng::Settings::Clear();
    // The real date differs on each run, so only the shape of the key can be checked.
    const std::string key = DailyReward::TodayKey();
    EXPECT_TRUE(std::regex_match(key, std::regex(R"(\d{4}-\d{2}-\d{2})"))) << key;
}

} // namespace
