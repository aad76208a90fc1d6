#pragma once
// UnlockRules: how characters and bottle skins become owned, over the item tables of
// the resources manager and the player's data in UserData. The same rules hold for both
// kinds; only the prices and the free ids differ:
//   free from the start       bottle skin 0; characters 0 and 1 (UserData)
//   random purchase           a locked item with a price above 0, for a fixed price
//   levels passed             LevelPassed above 0 and the current level has reached it
//   daily gift                a gift naming it
// Daily-gift-only items are left out of the all-unlocked checks. Main thread only.
#include "data/CharacterSkin.h"
#include "data/Gift.h"
#include "data/SkinCondition.h"

#include <string>
#include <vector>

enum class ItemKind { None, Bottle, Character };

// An item that changed hands: its kind, its id, and its position in its table (equal
// to the id for bottle skins; for characters the table says).
struct UnlockedItem {
    ItemKind kind = ItemKind::None;
    int id = -1;
    int index = -1;
    explicit operator bool() const { return kind != ItemKind::None; }
};

enum class RandomUnlockStatus {
    Unlocked,       // bought: owned, in use, price taken
    AllUnlocked,    // nothing left to unlock; the button is hidden then
    NothingForSale, // locked items remain, but none has a price (level or gift items only)
    NotEnoughGems,  // the balance is below the price; the page shows NOT_ENOUGH_GEMS
};

struct RandomUnlockResult {
    RandomUnlockStatus status = RandomUnlockStatus::AllUnlocked;
    UnlockedItem item;
    int price = 0;
    bool unlocked() const { return status == RandomUnlockStatus::Unlocked; }
};

// What claiming a daily gift means for the page. Diamonds are paid by the claim itself;
// an item is granted by the skins page, which owns it, puts it in use and scrolls to it.
struct GiftClaim {
    GiftKind kind = GiftKind::None;
    int id = -1;    // bottle skin id or character id
    int coins = 0;  // diamonds paid
};

class UnlockRules {
public:
    static constexpr int UNLOCK_BOTTLE_COINS = 1000;
    static constexpr int UNLOCK_CHARACTERS_COINS = 2000;
    static constexpr const char* NOT_ENOUGH_GEMS = "Not Enough Gems!";

    using Bottles = std::vector<SkinCondition>;
    using Characters = std::vector<CharacterSkin>;

    // Every item that is not a daily-gift-only item is owned.
    static bool IsAllBottleUnlocked(const Bottles& bottles);
    static bool IsAllCharacterUnlocked(const Characters& characters);
    // The random-purchase pools: bottle skin ids, and character table positions (not
    // ids), of locked items with a price above 0, in table order.
    static std::vector<int> GetLockedBottleList(const Bottles& bottles);
    static std::vector<int> GetLockedCharacterList(const Characters& characters);

    // Buys one item of the pool, drawn uniformly with eng::Random, if the balance covers
    // the price. Nothing changes unless the status is Unlocked.
    static RandomUnlockResult RandomUnlockBottle(const Bottles& bottles);
    static RandomUnlockResult RandomUnlockCharacter(const Characters& characters);

    // After a won level (the level has advanced already): owns, without putting it in
    // use, the first locked character in table order whose threshold is reached, else
    // the first such bottle skin. At most one item per call.
    static UnlockedItem CheckLevelUnlock(const Characters& characters, const Bottles& bottles);

    // Whether a random purchase is affordable now (the home page's "new" badge).
    static bool CanAffordRandomUnlock(const Bottles& bottles, const Characters& characters);

    // Claims a gift (none: an empty entry, nothing happens). Diamonds are added here. A
    // gift naming an item that is not in the tables gives nothing and is logged.
    static GiftClaim ClaimGift(const Gift* gift, const Bottles& bottles, const Characters& characters);

    // How a locked item becomes owned, for its cell: "PASS LEVEL n", "RANDOM" (the
    // random purchase), "DAILY GIFT", or empty when nothing unlocks it.
    static std::string UnlockHint(int coins, int levelPassed, bool inDailyReward);

    // Table position of the character with this id; -1 when there is none.
    static int FindCharacter(const Characters& characters, int id);
};
