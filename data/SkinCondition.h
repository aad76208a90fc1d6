#pragma once
// SkinCondition: one bottle skin of the resources table and the condition under which
// it is owned. A bottle skin's id is its position in the table.
#include <string>

namespace eng {
class Fields;
}

struct SkinCondition {
    static constexpr const char* ProgressFormat = "{0}/{1}";
    static constexpr const char* TITLE_DAILY = "In daily reward";
    static constexpr const char* TITLE_COINS = "<sprite=0> {0}";
    static constexpr const char* TITLE_TOMORROW = "Come back tomorrow";
    static constexpr const char* TITLE_LEVEL = "Level passed";

    std::string Name;
    std::string m_icon;        // sprite name
    int Coins = -1;            // above 0: in the diamond random-unlock pool; 0: locked cell shows "?"
    int ConsecutiveDays = -1;  // above 0: belongs to the daily visits (only changes the title)
    int LevelPassed = -1;      // above 0: unlocked once that many levels are passed
    bool InDailyReward = false; // only a daily gift; left out of the all-unlocked check

    void Reset();
    bool IsProgressContidion() const { return LevelPassed > 0; }
    // Has a level threshold and the current level has reached it (ownership not checked).
    bool ShouldUnlock() const;
    // The caption under a locked cell.
    std::string GetTitle() const;
    float GetPercentage() const { return 0.0f; }
    std::string GetProgressString() const { return {}; }

    bool IsInDiamondPool() const { return Coins > 0; }

    void Reflect(eng::Fields& f);
};
