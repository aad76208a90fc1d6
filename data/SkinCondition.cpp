/*
 * Decides when a skin's level condition is met and which caption its locked cell shows, and hands
 * its fields to the engine's reflection. Thresholds count only above 0, so the default -1 switches
 * a condition off.
 */
#include "data/SkinCondition.h"

#include "data/UserData.h"
#include "engine/core/Reflect.h"

namespace {
std::string FillFirst(std::string_view format, int value)
{
    std::string text(format);
    const size_t at = text.find("{0}");
    if (at != std::string::npos)
        text.replace(at, 3, std::to_string(value));
    return text;
}
} // namespace

// Clears the conditions only; Name and m_icon keep their values.
void SkinCondition::Reset()
{
    Coins = -1;
    ConsecutiveDays = -1;
    LevelPassed = -1;
    InDailyReward = false;
}

bool SkinCondition::ShouldUnlock() const { return LevelPassed > 0 && UserData::GetCurrLevel() >= LevelPassed; }

std::string SkinCondition::GetTitle() const
{
    // The first match wins: a skin with both a price and a level threshold shows the price.
    if (InDailyReward)
        return TITLE_DAILY;
    if (Coins > 0)
        return FillFirst(TITLE_COINS, Coins);
    if (ConsecutiveDays > 0)
        return TITLE_TOMORROW;
    if (LevelPassed > 0)
        return TITLE_LEVEL;
    return {};
}

void SkinCondition::Reflect(eng::Fields& f)
{
    f.Field("Name", Name);
    f.Field("m_icon", m_icon);
    f.Field("Coins", Coins);
    f.Field("ConsecutiveDays", ConsecutiveDays);
    f.Field("LevelPassed", LevelPassed);
    f.Field("InDailyReward", InDailyReward);
}
