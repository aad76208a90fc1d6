/*
 * Decides whether the player should see the character choice, the daily reward or nothing, by
 * comparing today's day key with the stored one. Today takes a date from the installed clock or
 * the device and shifts it by the day offset setting. The shift converts the date to a day count
 * and back. The first-game flag and the clock are shared by the whole process and last until
 * ResetRunState.
 */
#include "data/DailyReward.h"

#include "data/UserData.h"
#include "engine/core/Settings.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

// This is not saved. After a restart the stored character is no longer -1, so the ordinary day
// comparison takes over.
bool g_firstGame = false;
std::function<CalendarDate()> g_clock;

CalendarDate DeviceLocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // std::tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Days since 1970-01-01 and back (H. Hinnant's civil calendar algorithms). Moving by
// whole calendar days this way is immune to daylight-saving hours.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is taken to start in March, which puts the leap day at its end. For 1970-01-01 this
    // gives y = 1969, era 4, yoe 369, doy 306 and doe 135080, and the result is 0.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CalendarDate CivilFromDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CalendarDate{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

} // namespace

CalendarDate DailyReward::AddDays(const CalendarDate& date, long long days)
{
    if (days == 0)
        return date;
    // Month ends and leap years come out right: 2024-02-28 plus 2 days is 2024-03-01.
    return CivilFromDays(DaysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) + days);
}

CalendarDate DailyReward::Today()
{
    const CalendarDate local = g_clock ? g_clock() : DeviceLocalDate();
    return AddDays(local, eng::Settings::GetInt(DAY_OFFSET_SETTING, 0));
}

std::string DailyReward::DayKey(const CalendarDate& date)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string DailyReward::TodayKey() { return DayKey(Today()); }

DailyCheckResult DailyReward::Check()
{
    // A character of -1 marks a player who has none yet. This branch stores no day and counts
    // none.
    if (UserData::GetCurrCharacter() == -1) {
        UserData::SetCurrCharacter(0);
        g_firstGame = true;
        return DailyCheckResult::ChooseCharacter;
    }
    if (g_firstGame)
        return DailyCheckResult::None;

    const std::string today = TodayKey();
    const std::string last = UserData::GetLastDay();
    if (last == today)
        return DailyCheckResult::None;
    // Any other stored day, earlier or later (a clock set back), counts as a new day.
    UserData::IncreaseConsecutiveDays();
    UserData::SetLastDay(today);
    return DailyCheckResult::OpenReward;
}

bool DailyReward::IsFirstGame() { return g_firstGame; }

void DailyReward::SetClock(std::function<CalendarDate()> localDate) { g_clock = std::move(localDate); }

void DailyReward::ResetRunState()
{
    g_firstGame = false;
    g_clock = nullptr;
}
