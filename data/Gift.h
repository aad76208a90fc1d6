#pragma once
// Gift: what one day of the daily-visit cycle gives: diamonds, a bottle skin or a
// character. Id 0 of either kind is free, so only ids above 0 count as gifts.
#include <string>

namespace eng {
class Fields;
}

enum class GiftKind { None, Coins, Bottle, Character };

struct Gift {
    std::string Name;
    int Coins = -1;
    int BottleID = -1;
    int CharacterID = -1;

    bool HasCoins() const { return Coins > 0; }
    bool HasBottle() const { return BottleID > 0; }
    bool HasCharacter() const { return CharacterID > 0; }

    // The one thing this gift gives. A record filled in for more than one kind gives
    // the first of character, bottle skin, diamonds; the page shows that same one, so
    // the player is never shown one gift and handed another.
    GiftKind Kind() const;

    void Reflect(eng::Fields& f);
};
