#pragma once
// DailyReward: the daily check that runs when the level scene starts. One gift per
// calendar day with play, in a cycle of nine gift days (1, 2, ..., 9, 1, ...) without
// a reset after missed days. The calendar day is the local date moved by the setting
// "clock.day_offset" (whole days), so that tests and support can move the day.
// Main thread only.
#include <functional>
#include <string>
#include <string_view>

// A date of the proleptic Gregorian calendar.
struct CalendarDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    bool operator==(const CalendarDate&) const = default;
};

enum class DailyCheckResult {
    ChooseCharacter, // first game: character 0 was set; open the character choice page
    None,            // nothing to open
    OpenReward,      // a new day was counted; open the daily reward page
};

class DailyReward {
public:
    static constexpr std::string_view DAY_OFFSET_SETTING = "clock.day_offset";

    // The check (first game, then same day / new day). Writes the current character,
    // "CONSECUTIVE_DAYS" and "LAST_DAY" through UserData.
    static DailyCheckResult Check();

    // Raised by the first game's check and kept for the whole run: no daily page then.
    static bool IsFirstGame();

    // Today's local date, moved by the day offset, and its day key ("2024-03-09").
    static CalendarDate Today();
    static std::string TodayKey();
    static std::string DayKey(const CalendarDate& date);
    static CalendarDate AddDays(const CalendarDate& date, long long days);

    // Where today's local date comes from; none restores the device's clock.
    static void SetClock(std::function<CalendarDate()> localDate);

    // Test and support tools only: back to the start of a run (flag down, device clock).
    static void ResetRunState();
};
