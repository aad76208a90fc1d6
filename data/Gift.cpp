/*
 * Reduces a gift record to the single kind it gives and hands its four fields to eng::Fields under
 * their own names.
 */
#include "data/Gift.h"

#include "engine/core/Reflect.h"

GiftKind Gift::Kind() const
{
    if (HasCharacter())
        return GiftKind::Character;
    if (HasBottle())
        return GiftKind::Bottle;
    if (HasCoins())
        return GiftKind::Coins;
    return GiftKind::None;
}

void Gift::Reflect(eng::Fields& f)
{
    f.Field("Name", Name);
    f.Field("Coins", Coins);
    f.Field("BottleID", BottleID);
    f.Field("CharacterID", CharacterID);
}
