/*
 * Passes each data field of a character record to an eng::Fields object, paired with its key.
 */
#include "data/CharacterSkin.h"

#include "engine/core/Reflect.h"

void CharacterSkin::Reflect(eng::Fields& f)
{
    f.Field("Name", Name);
    f.Field("id", id);
    f.Field("male", male);
    f.Field("coins", coins);
    f.Field("LevelPassed", LevelPassed);
    f.Field("InDailyReward", InDailyReward);
    f.Field("icon", icon);
    f.Field("m_mat", m_mat);
}
