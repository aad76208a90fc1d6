#include "data/UnlockRules.h"

#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <string>

namespace {

// The shared shape of both random purchases; `own` owns the item and puts it in use.
template <class Own>
RandomUnlockResult RandomUnlock(bool allUnlocked, const std::vector<int>& pool, int price, ItemKind kind, Own own)
{
    RandomUnlockResult result;
    result.price = price;
    if (allUnlocked) {
        result.status = RandomUnlockStatus::AllUnlocked;
        return result;
    }
    // Checked before the balance: with nothing for sale, offering a video for more
    // diamonds would promise something the diamonds cannot buy.
    if (pool.empty()) {
        result.status = RandomUnlockStatus::NothingForSale;
        return result;
    }
    if (UserData::GetDiamonds() < price) {
        result.status = RandomUnlockStatus::NotEnoughGems;
        return result;
    }
    // The pool is not empty here, so there is something to draw. The draw picks a place in the
    // pool, and the entry there is the table position: pool {2, 5, 7} with a draw of 1 gives index
    // 5.
    const int index = pool[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(pool.size())))];
    result.status = RandomUnlockStatus::Unlocked;
    result.item.kind = kind;
    result.item.index = index;
    result.item.id = own(index);
    // The balance check above guarantees that the full price is there: 1200 diamonds at a price of
    // 1000 leave 200.
    UserData::RemoveDiamonds(price);
    return result;
}

} // namespace

bool UnlockRules::IsAllBottleUnlocked(const Bottles& bottles)
{
    // The first locked skin settles the answer; an empty table counts as all unlocked.
    for (size_t i = 0; i < bottles.size(); ++i) {
        if (!bottles[i].InDailyReward && !UserData::IsBottleOwned(static_cast<int>(i)))
            return false;
    }
    return true;
}

bool UnlockRules::IsAllCharacterUnlocked(const Characters& characters)
{
    for (const CharacterSkin& c : characters) {
        if (!c.InDailyReward && !UserData::IsCharacterOwned(c.id))
            return false;
    }
    return true;
}

std::vector<int> UnlockRules::GetLockedBottleList(const Bottles& bottles)
{
    std::vector<int> locked;
    for (size_t i = 0; i < bottles.size(); ++i) {
        // A locked skin with only a level threshold stays out, so this list can be empty while
        // IsAllBottleUnlocked is still false.
        if (bottles[i].IsInDiamondPool() && !UserData::IsBottleOwned(static_cast<int>(i)))
            locked.push_back(static_cast<int>(i));
    }
    return locked;
}

std::vector<int> UnlockRules::GetLockedCharacterList(const Characters& characters)
{
    std::vector<int> locked;
    for (size_t i = 0; i < characters.size(); ++i) {
        // Ownership is looked up by id, but the position is stored, because RandomUnlockCharacter
        // indexes the table with it.
        if (characters[i].IsInDiamondPool() && !UserData::IsCharacterOwned(characters[i].id))
            locked.push_back(static_cast<int>(i));
    }
    return locked;
}

RandomUnlockResult UnlockRules::RandomUnlockBottle(const Bottles& bottles)
{
    // The check and the pool are both evaluated before RandomUnlock runs, so they show ownership
    // as it was before the purchase.
    return RandomUnlock(IsAllBottleUnlocked(bottles), GetLockedBottleList(bottles), UNLOCK_BOTTLE_COINS,
                        ItemKind::Bottle, [](int index) {
                            UserData::SetBottleOwned(index, true);
                            return index;
                        });
}

RandomUnlockResult UnlockRules::RandomUnlockCharacter(const Characters& characters)
{
    return RandomUnlock(IsAllCharacterUnlocked(characters), GetLockedCharacterList(characters),
                        UNLOCK_CHARACTERS_COINS, ItemKind::Character, [&characters](int index) {
                            // Turns the drawn position into the id: if the entry at position 3 has
                            // id 7, character 7 becomes owned and the result carries index 3 and
                            // id 7.
                            const int id = characters[static_cast<size_t>(index)].id;
                            UserData::SetCharacterOwned(id, true);
                            return id;
                        });
}

UnlockedItem UnlockRules::CheckLevelUnlock(const Characters& characters, const Bottles& bottles)
{
    const int level = UserData::GetCurrLevel();
    UnlockedItem item;
    for (size_t i = 0; i < characters.size(); ++i) {
        const CharacterSkin& c = characters[i];
        // The ownership test lets repeated calls move on: if two characters are due at once, the
        // first call grants one and the next call the other. Bottle skins get their turn only when
        // no character is due.
        if (c.IsProgressContidion() && level >= c.LevelPassed && !UserData::IsCharacterOwned(c.id)) {
            UserData::SetCharacterOwned(c.id, false);
            item.kind = ItemKind::Character;
            item.id = c.id;
            item.index = static_cast<int>(i);
            return item;
        }
    }
    for (size_t i = 0; i < bottles.size(); ++i) {
        const int id = static_cast<int>(i);
        if (bottles[i].ShouldUnlock() && !UserData::IsBottleOwned(id)) {
            UserData::SetBottleOwned(id, false);
            item.kind = ItemKind::Bottle;
            item.id = id;
            item.index = id;
            return item;
        }
    }
    return item;
}

bool UnlockRules::CanAffordRandomUnlock(const Bottles& bottles, const Characters& characters)
{
    // With 1500 diamonds, a locked bottle skin gives true; if only characters are still locked,
    // 1500 is below their 2000 and the answer is false.
    const int diamonds = UserData::GetDiamonds();
    if (!IsAllBottleUnlocked(bottles) && diamonds >= UNLOCK_BOTTLE_COINS)
        return true;
    return !IsAllCharacterUnlocked(characters) && diamonds >= UNLOCK_CHARACTERS_COINS;
}

int UnlockRules::FindCharacter(const Characters& characters, int id)
{
    // If two entries share an id, the one earlier in the table is found.
    for (size_t i = 0; i < characters.size(); ++i) {
        if (characters[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

GiftClaim UnlockRules::ClaimGift(const Gift* gift, const Bottles& bottles, const Characters& characters)
{
    GiftClaim claim;
    if (!gift)
        return claim;
    switch (gift->Kind()) {
    case GiftKind::Character:
        // The claim is filled in only after this lookup succeeds, so an unknown id returns kind
        // None.
        if (FindCharacter(characters, gift->CharacterID) < 0) {
            eng::Log::Error("UnlockRules: gift \"" + gift->Name + "\" names character " +
                            std::to_string(gift->CharacterID) + ", which is not in the table; nothing given");
            return claim;
        }
        claim.kind = GiftKind::Character;
        claim.id = gift->CharacterID;
        return claim;
    case GiftKind::Bottle:
        // A bottle skin's id is its table position, so comparing it with the size replaces a
        // search: in a table of 10, id 10 is refused.
        if (gift->BottleID >= static_cast<int>(bottles.size())) {
            eng::Log::Error("UnlockRules: gift \"" + gift->Name + "\" names bottle skin " +
                            std::to_string(gift->BottleID) + ", which is not in the table; nothing given");
            return claim;
        }
        claim.kind = GiftKind::Bottle;
        claim.id = gift->BottleID;
        return claim;
    case GiftKind::Coins:
        claim.kind = GiftKind::Coins;
        claim.coins = gift->Coins;
        // The diamonds are credited on each call and nothing here remembers the claim, so the
        // caller must make sure a gift is claimed only once.
        UserData::AddDiamonds(gift->Coins);
        return claim;
    case GiftKind::None:
        break;
    }
    return claim;
}

std::string UnlockRules::UnlockHint(int coins, int levelPassed, bool inDailyReward)
{
    if (levelPassed > 0)
        return "PASS LEVEL " + std::to_string(levelPassed);
    if (coins > 0)
        return "RANDOM";
    return inDailyReward ? "DAILY GIFT" : std::string();
}
