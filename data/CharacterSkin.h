#pragma once
// CharacterSkin: one playable character of the resources table. Entry i of the table has
// id i. How it can be owned follows from coins, LevelPassed and InDailyReward (see
// UnlockRules); ownership itself lives in UserData.
#include <string>

namespace eng {
class Fields;
}

struct CharacterSkin {
    std::string Name;
    int id = 0;
    bool male = false;         // which of the two standard player models wears it
    int coins = 0;             // above 0: in the diamond random-unlock pool; 0: locked cell shows "?"
    int LevelPassed = -1;      // above 0: unlocked once that many levels are passed
    bool InDailyReward = false; // only a daily gift; left out of the all-unlocked check
    std::string icon;          // sprite name
    std::string m_mat;         // material name for the player model

    bool IsInDiamondPool() const { return coins > 0; }
    bool IsProgressContidion() const { return LevelPassed > 0; }

    void Reflect(eng::Fields& f);
};
