#include "data/CharacterSkin.h"
#include "data/Gift.h"
#include "data/Randomizer.h"
#include "data/SkinCondition.h"
#include "data/TestRandom.h"
#include "data/TqSkin.h"
#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The defaults leave the level, gift and day conditions unset, so a call names only the conditions
// that it needs. Coins has no default: -1 and 0 both mean that there is no price.
SkinCondition Bottle(int coins, int levelPassed = -1, bool daily = false, int days = -1)
{
    SkinCondition s;
    s.Coins = coins;
    s.LevelPassed = levelPassed;
    s.InDailyReward = daily;
    s.ConsecutiveDays = days;
    return s;
}

// The id is passed in instead of taken from the position, which lets a test build a table where
// the two differ.
CharacterSkin Character(int id, int coins, int levelPassed = -1, bool daily = false)
{
    CharacterSkin c;
    c.id = id;
    c.Name = "C" + std::to_string(id);
    c.coins = coins;
    c.LevelPassed = levelPassed;
    c.InDailyReward = daily;
    return c;
}

// A fresh install with a small table that holds one item of every kind of condition.
class UnlockTest : public ::testing::Test {
protected:
    // Some tests call this again for each row of their case table, so it must rebuild everything a
    // case can change: store, caches, random seed, selection and both tables. The fixed seed makes
    // the random picks repeatable.
    void SetUp() override
    {
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Random::InitState(11);
        UserData::SetCurrCharacter(0);
        // Bottle ids are positions: 0 has no condition, 1 and 2 cost 1000, 3 and 4 need levels 10
        // and 12, and 5 comes only as a daily gift. Characters 2 to 6 repeat this pattern at a
        // price of 2000.
        m_bottles = {Bottle(-1), Bottle(1000), Bottle(1000), Bottle(0, 10), Bottle(0, 12), Bottle(0, -1, true)};
        m_characters = {Character(0, 0),     Character(1, 0),     Character(2, 2000),       Character(3, 2000),
                        Character(4, 0, 10), Character(5, 0, 12), Character(6, 0, -1, true), Character(7, 0)};
    }
    void TearDown() override
    {
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
    }

    std::vector<SkinCondition> m_bottles;
    std::vector<CharacterSkin> m_characters;
};

TEST(SkinConditionTest, TitleFollowsTheFirstConditionThatHolds)
{
    struct Case {
        SkinCondition skin;
        const char* title;
    };
    // Each of the first four rows switches off the condition that won in the row before, which
    // gives the order: daily gift, price, consecutive days, level. The last two show that a price
    // of 0 and one of -1 both give an empty title.
    const std::vector<Case> cases = {
        {Bottle(1000, 10, true, 3), "In daily reward"},
        {Bottle(1000, 10, false, 3), "<sprite=0> 1000"},
        {Bottle(0, 10, false, 3), "Come back tomorrow"},
        {Bottle(-1, 10), "Level passed"},
        {Bottle(0), ""},
        {Bottle(-1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.skin.GetTitle(), c.title) << "Coins " << c.skin.Coins << " LevelPassed " << c.skin.LevelPassed;
}

// Cleared means -1 for the numbers, not 0. The name is no condition and survives.
TEST(SkinConditionTest, ResetClearsEveryConditionAndProgressIsEmpty)
{
    SkinCondition s = Bottle(1000, 10, true, 3);
    s.Name = "Lemonade";
    s.Reset();
    EXPECT_EQ(s.Coins, -1);
    EXPECT_EQ(s.ConsecutiveDays, -1);
    EXPECT_EQ(s.LevelPassed, -1);
    EXPECT_FALSE(s.InDailyReward);
    EXPECT_EQ(s.Name, "Lemonade");
    EXPECT_EQ(s.GetPercentage(), 0.0f);
    EXPECT_EQ(s.GetProgressString(), "");
    EXPECT_STREQ(SkinCondition::ProgressFormat, "{0}/{1}");
}

TEST_F(UnlockTest, ShouldUnlockOnceTheLevelReachesTheThreshold)
{
    struct Case {
        int levelPassed;
        int level;
        bool unlock;
    };
    // The threshold is inclusive: 10 unlocks at level 10 but not at 9. Thresholds of 0 and -1 mean
    // none at all, so even level 50 does not unlock them.
    for (const Case c : {Case{10, 9, false}, Case{10, 10, true}, Case{10, 11, true}, Case{0, 50, false},
                         Case{-1, 50, false}}) {
        UserData::SetCurrLevel(c.level);
        EXPECT_EQ(Bottle(0, c.levelPassed).ShouldUnlock(), c.unlock) << c.levelPassed << " at level " << c.level;
        EXPECT_EQ(Bottle(0, c.levelPassed).IsProgressContidion(), c.levelPassed > 0);
    }
}

TEST_F(UnlockTest, RandomBottleUnlockNeedsTheFullPriceAndSpendsExactlyIt)
{
    struct Case {
        int balance;
        RandomUnlockStatus status;
        int left;
    };
    constexpr int price = UnlockRules::UNLOCK_BOTTLE_COINS;
    for (const Case c : {Case{price, RandomUnlockStatus::Unlocked, 0}, Case{price - 1, RandomUnlockStatus::NotEnoughGems, price - 1},
                         Case{0, RandomUnlockStatus::NotEnoughGems, 0},
                         Case{price + 1500, RandomUnlockStatus::Unlocked, 1500}}) {
        SetUp();
        UserData::SetDiamonds(c.balance);
        const RandomUnlockResult r = UnlockRules::RandomUnlockBottle(m_bottles);
        SCOPED_TRACE(c.balance);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.price, price);
        EXPECT_EQ(UserData::GetDiamonds(), c.left);
        if (r.unlocked()) {
            EXPECT_EQ(r.item.kind, ItemKind::Bottle);
            EXPECT_TRUE(r.item.id == 1 || r.item.id == 2) << r.item.id;
            EXPECT_TRUE(UserData::IsBottleOwned(r.item.id));
            EXPECT_EQ(UserData::GetCurrentBottle(), r.item.id); // a purchase is put in use at once
        } else {
            EXPECT_FALSE(r.item);
            EXPECT_EQ(UnlockRules::GetLockedBottleList(m_bottles), (std::vector<int>{1, 2}));
            EXPECT_EQ(UserData::GetCurrentBottle(), 0);
        }
    }
    EXPECT_STREQ(UnlockRules::NOT_ENOUGH_GEMS, "Not Enough Gems!");
}

TEST_F(UnlockTest, RandomUnlockEmptiesThePoolThenStopsWithoutCharging)
{
    UserData::SetDiamonds(10000);
    std::set<int> bought;
    for (int i = 0; i < 2; ++i) {
        const RandomUnlockResult r = UnlockRules::RandomUnlockBottle(m_bottles);
        ASSERT_TRUE(r.unlocked());
        bought.insert(r.item.id);
    }
    EXPECT_EQ(bought, (std::set<int>{1, 2}));
    EXPECT_EQ(UserData::GetDiamonds(), 10000 - 2 * UnlockRules::UNLOCK_BOTTLE_COINS);

    // Only level and gift skins are locked now: nothing is for sale, and nothing is taken.
    EXPECT_FALSE(UnlockRules::IsAllBottleUnlocked(m_bottles));
    EXPECT_EQ(UnlockRules::RandomUnlockBottle(m_bottles).status, RandomUnlockStatus::NothingForSale);
    UserData::SetDiamonds(5);
    EXPECT_EQ(UnlockRules::RandomUnlockBottle(m_bottles).status, RandomUnlockStatus::NothingForSale);

    // The gift-only skin does not keep the all-unlocked check from holding.
    UserData::SetBottleOwned(3, false);
    UserData::SetBottleOwned(4, false);
    EXPECT_TRUE(UnlockRules::IsAllBottleUnlocked(m_bottles));
    EXPECT_FALSE(UserData::IsBottleOwned(5));
    EXPECT_EQ(UnlockRules::RandomUnlockBottle(m_bottles).status, RandomUnlockStatus::AllUnlocked);
    EXPECT_EQ(UserData::GetDiamonds(), 5);
}

TEST_F(UnlockTest, RandomCharacterUnlockCostsItsPriceAndSelectsIt)
{
    UserData::SetDiamonds(UnlockRules::UNLOCK_CHARACTERS_COINS - 1);
    EXPECT_EQ(UnlockRules::RandomUnlockCharacter(m_characters).status, RandomUnlockStatus::NotEnoughGems);
    UserData::SetDiamonds(UnlockRules::UNLOCK_CHARACTERS_COINS);
    const RandomUnlockResult r = UnlockRules::RandomUnlockCharacter(m_characters);
    ASSERT_TRUE(r.unlocked());
    EXPECT_EQ(r.item.kind, ItemKind::Character);
    EXPECT_EQ(r.price, UnlockRules::UNLOCK_CHARACTERS_COINS);
    EXPECT_TRUE(r.item.id == 2 || r.item.id == 3) << r.item.id;
    EXPECT_EQ(r.item.index, r.item.id);
    EXPECT_EQ(UserData::GetCurrCharacter(), r.item.id);
    EXPECT_EQ(UserData::GetDiamonds(), 0);
    EXPECT_EQ(UnlockRules::GetLockedCharacterList(m_characters).size(), 1u);
}

TEST_F(UnlockTest, PoolsHoldPositionsOfLockedPricedItemsOnly)
{
    // A table whose ids are not its positions shows that the pool lists positions and
    // the ownership test goes by id.
    std::vector<CharacterSkin> shuffled = {Character(3, 2000), Character(0, 2000), Character(2, 0), Character(5, 2000)};
    // This leaves one candidate. Position 0 is priced and locked; position 1 holds character 0,
    // which is not locked; position 2 has no price; position 3 holds character 5, owned from here
    // on.
    UserData::SetCharacterOwned(5, false);
    EXPECT_EQ(UnlockRules::GetLockedCharacterList(shuffled), (std::vector<int>{0}));
    EXPECT_EQ(UnlockRules::FindCharacter(shuffled, 2), 2);
    // An id that is not in the table gives -1, so the result has to be checked before it is used
    // as a position.
    EXPECT_EQ(UnlockRules::FindCharacter(shuffled, 9), -1);
}

TEST_F(UnlockTest, AWonLevelUnlocksOneItemCharactersFirst)
{
    // One below the lowest threshold of 10, so the returned item is empty and tests as false.
    UserData::SetCurrLevel(9);
    EXPECT_FALSE(UnlockRules::CheckLevelUnlock(m_characters, m_bottles));

    // Level 12 passes four thresholds at once: one item per won level, characters first.
    UserData::SetCurrLevel(12);
    struct Step {
        ItemKind kind;
        int id;
    };
    // The level stays at 12 throughout. The steps advance because each call marks its item as
    // owned and the next call passes over it; the fifth finds nothing and returns kind None with
    // id -1.
    for (const Step s : {Step{ItemKind::Character, 4}, Step{ItemKind::Character, 5}, Step{ItemKind::Bottle, 3},
                         Step{ItemKind::Bottle, 4}, Step{ItemKind::None, -1}}) {
        const UnlockedItem item = UnlockRules::CheckLevelUnlock(m_characters, m_bottles);
        EXPECT_EQ(item.kind, s.kind);
        EXPECT_EQ(item.id, s.id);
    }
    EXPECT_TRUE(UserData::IsCharacterOwned(4));
    EXPECT_TRUE(UserData::IsBottleOwned(4));
    // Owned, not put in use.
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
}

TEST_F(UnlockTest, ACharacterWithoutAnyWayToOwnItStaysLockedAndBlocksAllUnlocked)
{
    // Character 7: no price, no threshold, not a gift.
    UserData::SetDiamonds(100000);
    UserData::SetCurrLevel(1000);
    while (UnlockRules::CheckLevelUnlock(m_characters, m_bottles)) {
    }
    while (UnlockRules::RandomUnlockCharacter(m_characters).unlocked()) {
    }
    UserData::SetCharacterOwned(6, false); // the gift
    EXPECT_FALSE(UserData::IsCharacterOwned(7));
    EXPECT_FALSE(UnlockRules::IsAllCharacterUnlocked(m_characters));
    EXPECT_EQ(UnlockRules::RandomUnlockCharacter(m_characters).status, RandomUnlockStatus::NothingForSale);
    EXPECT_EQ(UserData::GetDiamonds(), 100000 - 2 * UnlockRules::UNLOCK_CHARACTERS_COINS);
}

TEST_F(UnlockTest, NewBadgeNeedsSomethingLockedAndTheMoneyForIt)
{
    struct Case {
        int balance;
        bool bottlesDone;
        bool badge;
    };
    constexpr int bottle = UnlockRules::UNLOCK_BOTTLE_COINS, character = UnlockRules::UNLOCK_CHARACTERS_COINS;
    for (const Case c : {Case{bottle - 1, false, false}, Case{bottle, false, true}, Case{character - 1, true, false},
                         Case{character, true, true}}) {
        SetUp();
        if (c.bottlesDone) {
            for (int id = 1; id < static_cast<int>(m_bottles.size()); ++id)
                UserData::SetBottleOwned(id, false);
        }
        UserData::SetDiamonds(c.balance);
        EXPECT_EQ(UnlockRules::CanAffordRandomUnlock(m_bottles, m_characters), c.badge) << c.balance;
    }
}

TEST_F(UnlockTest, ClaimingAGiftPaysDiamondsAndNamesItemsForTheSkinsPage)
{
    datatest::LogCapture log;
    Gift coins;
    coins.Coins = 300;
    Gift bottle;
    bottle.BottleID = 5;
    Gift both; // filled in for two kinds: the character wins, and nothing else is paid
    both.Coins = 100;
    both.CharacterID = 6;
    Gift missing;
    missing.Name = "Ghost";
    missing.BottleID = 40;
    Gift empty;

    UserData::SetDiamonds(50);
    struct Case {
        const Gift* gift;
        GiftKind kind;
        int id;
        int diamonds;
    };
    // The cases share one balance, so the diamonds column is a running total and the order
    // matters: 50 + 300 = 350 after the first claim, and no later claim adds to it. Bottle 40 lies
    // outside the table of six, and like an empty gift or a null pointer it gives kind None with
    // id -1.
    for (const Case c : {Case{&coins, GiftKind::Coins, -1, 350}, Case{&bottle, GiftKind::Bottle, 5, 350},
                         Case{&both, GiftKind::Character, 6, 350}, Case{&missing, GiftKind::None, -1, 350},
                         Case{&empty, GiftKind::None, -1, 350}, Case{nullptr, GiftKind::None, -1, 350}}) {
        const GiftClaim claim = UnlockRules::ClaimGift(c.gift, m_bottles, m_characters);
        EXPECT_EQ(claim.kind, c.kind);
        EXPECT_EQ(claim.id, c.id);
        EXPECT_EQ(UserData::GetDiamonds(), c.diamonds);
    }
    // Items are granted by the skins page, not by the claim.
    EXPECT_FALSE(UserData::IsBottleOwned(5));
    EXPECT_FALSE(UserData::IsCharacterOwned(6));
    EXPECT_TRUE(log.Contains("\"Ghost\" names bottle skin 40")) << log.All();
}

TEST(GiftTest, OnlyIdsAboveZeroAreGifts)
{
    Gift g;
    EXPECT_EQ(g.Kind(), GiftKind::None);
    // Skin tables do have an item 0, but a gift cannot name it: 0 counts as not filled in, just
    // like a new Gift.
    g.BottleID = 0;
    g.CharacterID = 0;
    g.Coins = 0;
    EXPECT_FALSE(g.HasBottle() || g.HasCharacter() || g.HasCoins());
    g.BottleID = 1;
    EXPECT_EQ(g.Kind(), GiftKind::Bottle);
}

TEST(TqSkinTest, ShowsExactlyTheChosenVariant)
{
    eng::Engine::ResetAll();
    eng::GameObject* model = eng::GameObject::Create("Player");
    std::vector<eng::GameObject*> variants;
    for (int id : {0, 3, 5}) {
        eng::GameObject* v = eng::GameObject::Create("Skin" + std::to_string(id), &model->transform());
        // ShowOnly matches on m_id, so the id has to be set before the first call.
        v->AddComponent<TqSkin>()->m_id = id;
        variants.push_back(v);
    }
    EXPECT_TRUE(TqSkin::ShowOnly(*model, 3));
    EXPECT_FALSE(variants[0]->activeSelf());
    EXPECT_TRUE(variants[1]->activeSelf());
    EXPECT_FALSE(variants[2]->activeSelf());
    // Inactive variants take part, so switching back finds them.
    EXPECT_TRUE(TqSkin::ShowOnly(*model, 5));
    EXPECT_TRUE(variants[2]->activeSelf());
    EXPECT_FALSE(variants[1]->activeSelf());
    // An id that no variant carries returns false and also hides the variant that was showing, so
    // the model is left with none.
    EXPECT_FALSE(TqSkin::ShowOnly(*model, 9));
    for (eng::GameObject* v : variants)
        EXPECT_FALSE(v->activeSelf());
    eng::Engine::ResetAll();
}

TEST(RandomizerTest, BottleLengthCurve)
{
    struct Case {
        int level;
        int length;
    };
    // Levels count from 0 here. The length is level + 1 up to level 4, grows more slowly up to 8
    // at level 18, and then steps straight to 10 at level 19.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 4}, Case{4, 5}, Case{18, 8}, Case{19, 10}})
        EXPECT_EQ(Randomizer::GetBottleLenght(c.level), c.length) << c.level;
    EXPECT_EQ(Randomizer::GetSpeedMultiplier(1.5f), 1.5f);
    EXPECT_FLOAT_EQ(Randomizer::GetSpawnInterval(0.0f), 4.0f);
    EXPECT_FLOAT_EQ(Randomizer::GetDiff(0.0f), 10.0f / 65.0f);
    // A negative input gives the same interval as 0.
    EXPECT_FLOAT_EQ(Randomizer::GetSpawnInterval(-1.0f), 4.0f); // no NaN below 0
}

TEST(RandomizerTest, TestRandomPrintsTwoHundredLevelsOnceWhenAsked)
{
    eng::Engine::ResetAll();
    datatest::LogCapture log;
    TestRandom* tool = eng::GameObject::Create("Tool")->AddComponent<TestRandom>();
    tool->OnValidate();
    EXPECT_TRUE(log.Lines().empty());
    // The flag is a one-time request: OnValidate prints only when it is set and clears it
    // afterwards, so a further call would print nothing.
    tool->m_test = true;
    tool->OnValidate();
    // Has to be an ASSERT, because front() and back() below must not be called on an empty list.
    ASSERT_EQ(log.Lines().size(), 200u);
    // Printed levels count from 1 and the curve from 0, so the line for level 200 is checked
    // against GetBottleLenght(199).
    EXPECT_NE(log.Lines().front().find("Level 1 - Length 1"), std::string::npos);
    EXPECT_NE(log.Lines().back().find("Level 200 - Length " + std::to_string(Randomizer::GetBottleLenght(199))),
              std::string::npos);
    EXPECT_FALSE(tool->m_test);
    eng::Engine::ResetAll();
}

} // namespace

TEST(UnlockHintTest, ALockedItemSaysItsWayToBeOwned)
{
    struct Case {
        int coins, levelPassed;
        bool daily;
        const char* hint;
    };
    for (const Case& c : {Case{0, 10, false, "PASS LEVEL 10"}, Case{1000, 12, false, "PASS LEVEL 12"},
                          Case{1000, -1, false, "RANDOM"}, Case{0, -1, true, "DAILY GIFT"},
                          Case{0, -1, false, ""}}) {
        EXPECT_EQ(UnlockRules::UnlockHint(c.coins, c.levelPassed, c.daily), c.hint);
    }
}
