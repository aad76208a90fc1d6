#include "tests/gameplay/LevelTestSupport.h"

#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "gameplay/level/TqResourcesManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The shipped table, loaded from the game's assets on a fresh install.
class ResourcesTableTest : public leveltest::LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // A fixed seed makes the random unlock pick the same skin on each run.
        eng::Random::InitState(5);
        eng::GameObject* table = eng::LoadTemplate(TqResourcesManager::TEMPLATE_PATH);
        // A fatal failure inside SetUp keeps the test body from running, so the tests can use m_rs
        // without checking it again.
        ASSERT_NE(table, nullptr) << Errors();
        m_rs = table->GetComponent<TqResourcesManager>();
        ASSERT_NE(m_rs, nullptr);
    }

    TqResourcesManager* m_rs = nullptr;
};

TEST_F(ResourcesTableTest, ShippedTableIsCompleteAndEveryItemCanBeOwned)
{
    EXPECT_TRUE(m_errors.empty()) << Errors(); // the load's validation pass found nothing
    EXPECT_TRUE(m_rs->Problems().empty());
    ASSERT_EQ(m_rs->m_characters.size(), 10u);
    ASSERT_EQ(m_rs->m_skinsCondition.size(), 12u);
    ASSERT_EQ(m_rs->m_dailyRewards.size(), 9u);
    // Skins have no id field of their own. Their position in the list is the id UserData stores,
    // so the two counts have to agree.
    ASSERT_EQ(static_cast<int>(m_rs->m_skinsCondition.size()), UserData::BOTTLE_SKIN_COUNT);

    // Collects what the daily gifts hand out, to be matched against the InDailyReward flags below.
    std::set<int> giftCharacters, giftBottles;
    for (const Gift& g : m_rs->m_dailyRewards) {
        EXPECT_FALSE(g.Name.empty());
        if (g.Kind() == GiftKind::Character)
            giftCharacters.insert(g.CharacterID);
        if (g.Kind() == GiftKind::Bottle)
            giftBottles.insert(g.BottleID);
    }

    // Every item has exactly one way in: free, priced, level or gift.
    std::set<std::string> icons;
    int priced = 0, levels = 0, gifts = 0;
    for (const CharacterSkin& c : m_rs->m_characters) {
        SCOPED_TRACE(c.Name);
        // On a fresh install, an item that is already owned is a free one.
        const bool free = UserData::IsCharacterOwned(c.id);
        // Adds up the four sources. A character with a price and nothing else gives 0 + 1 + 0 + 0
        // = 1; a sum of 0 could not be obtained, and 2 would offer two ways.
        const int ways = (free ? 1 : 0) + (c.coins > 0 ? 1 : 0) + (c.LevelPassed > 0 ? 1 : 0) + (c.InDailyReward ? 1 : 0);
        EXPECT_EQ(ways, 1);
        // Works in both directions: a flagged character must be in a gift, and one found in a gift
        // must be flagged.
        EXPECT_EQ(c.InDailyReward, giftCharacters.count(c.id) == 1);
        priced += c.coins > 0;
        levels += c.LevelPassed > 0;
        gifts += c.InDailyReward;
        // insert reports false for a name already present. The set is kept for the skin loop too,
        // so a character and a bottle cannot share an icon either.
        EXPECT_TRUE(icons.insert(c.icon).second) << c.icon;
        EXPECT_FALSE(c.m_mat.empty());
    }
    EXPECT_GE(priced, 1);
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(gifts, 2);

    // The counters start over for the bottles, while the icon set keeps the characters' entries.
    priced = levels = gifts = 0;
    for (size_t i = 0; i < m_rs->m_skinsCondition.size(); ++i) {
        const SkinCondition& s = m_rs->m_skinsCondition[i];
        SCOPED_TRACE(s.Name);
        const bool free = UserData::IsBottleOwned(static_cast<int>(i));
        const int ways = (free ? 1 : 0) + (s.Coins > 0 ? 1 : 0) + (s.LevelPassed > 0 ? 1 : 0) + (s.InDailyReward ? 1 : 0);
        EXPECT_EQ(ways, 1);
        EXPECT_EQ(s.InDailyReward, giftBottles.count(static_cast<int>(i)) == 1);
        priced += s.Coins > 0;
        levels += s.LevelPassed > 0;
        gifts += s.InDailyReward;
        EXPECT_TRUE(icons.insert(s.m_icon).second) << s.m_icon;
    }
    EXPECT_GE(priced, 1);
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(gifts, 2);
}

TEST_F(ResourcesTableTest, CurrentCharacterFallsBackToTheFirstRecord)
{
    struct Case {
        int stored;
        int id;
    };
    // Ids 0 to 9 exist. The stored -1 and 42 match no record, so both give record 0 instead of
    // null.
    for (const Case c : {Case{-1, 0}, Case{5, 5}, Case{9, 9}, Case{42, 0}}) {
        UserData::SetCurrCharacter(c.stored);
        const CharacterSkin* info = m_rs->GetCurrentCharacterInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->id, c.id) << c.stored;
    }
}

TEST_F(ResourcesTableTest, IconsAndGiftsByIdStayInsideTheLists)
{
    struct Case {
        int id;
        const char* bottle;
        const char* character;
    };
    // Ids past the end wrap by the length of each list: 12 gives bottle 0 out of 12 skins but
    // character 2 out of 10. Negative ids do not wrap; -3 goes to entry 0 in both lists.
    for (const Case c : {Case{-3, "icon_bottle_0", "icon_char_0"}, Case{0, "icon_bottle_0", "icon_char_0"},
                         Case{9, "icon_bottle_9", "icon_char_9"}, Case{10, "icon_bottle_10", "icon_char_0"},
                         Case{12, "icon_bottle_0", "icon_char_2"}, Case{13, "icon_bottle_1", "icon_char_3"}}) {
        EXPECT_EQ(m_rs->GetBottleIcon(c.id), c.bottle) << c.id;
        EXPECT_EQ(m_rs->GetCharacterIcon(c.id), c.character) << c.id;
    }
    // Gifts follow another rule than icons: a negative day gives the first gift, but a day past
    // the ninth gives null and does not wrap.
    EXPECT_EQ(m_rs->GetDailyGift(-1), &m_rs->m_dailyRewards[0]);
    EXPECT_EQ(m_rs->GetDailyGift(8), &m_rs->m_dailyRewards[8]);
    EXPECT_EQ(m_rs->GetDailyGift(9), nullptr);

    // With empty lists there is nothing to wrap around or fall back on, so the lookups have to
    // return an empty name or null.
    TqResourcesManager empty;
    EXPECT_EQ(empty.GetBottleIcon(3), "");
    EXPECT_EQ(empty.GetCharacterIcon(3), "");
    EXPECT_EQ(empty.GetCurrentCharacterInfo(), nullptr);
    EXPECT_EQ(empty.GetDailyGift(0), nullptr);
}

TEST_F(ResourcesTableTest, LockedListsAndAllUnlockedFollowOwnership)
{
    const std::vector<int> pool = m_rs->GetLockedBottleList();
    ASSERT_FALSE(pool.empty());
    // The false does not take ownership away: the skin still leaves the locked list, as the next
    // check shows. The remaining ids keep their order.
    UserData::SetBottleOwned(pool.front(), false);
    const std::vector<int> after = m_rs->GetLockedBottleList();
    EXPECT_EQ(after, std::vector<int>(pool.begin() + 1, pool.end()));

    EXPECT_FALSE(m_rs->IsAllBottleUnlocked());
    EXPECT_FALSE(m_rs->IsAllCharacterUnlocked());
    for (size_t i = 0; i < m_rs->m_skinsCondition.size(); ++i) {
        // Gift items are left out on purpose. The checks below expect everything to count as
        // unlocked without them, so gifts must not hold the answer back.
        if (!m_rs->m_skinsCondition[i].InDailyReward)
            UserData::SetBottleOwned(static_cast<int>(i), false);
    }
    for (const CharacterSkin& c : m_rs->m_characters) {
        if (!c.InDailyReward)
            UserData::SetCharacterOwned(c.id, false);
    }
    EXPECT_TRUE(m_rs->IsAllBottleUnlocked());
    EXPECT_TRUE(m_rs->IsAllCharacterUnlocked());
    EXPECT_TRUE(m_rs->GetLockedBottleList().empty());
    EXPECT_TRUE(m_rs->GetLockedCharacterList().empty());
}

TEST_F(ResourcesTableTest, PlayingThroughTheShippedTable)
{
    UserData::SetCurrCharacter(0);
    // Exactly the price buys one random bottle skin from the pool and leaves 0.
    UserData::SetDiamonds(UnlockRules::UNLOCK_BOTTLE_COINS);
    const RandomUnlockResult bought = UnlockRules::RandomUnlockBottle(m_rs->m_skinsCondition);
    ASSERT_TRUE(bought.unlocked());
    EXPECT_GT(m_rs->m_skinsCondition[static_cast<size_t>(bought.item.id)].Coins, 0);
    EXPECT_EQ(UserData::GetDiamonds(), 0);
    EXPECT_EQ(UserData::GetCurrentBottle(), bought.item.id);
    UserData::SetDiamonds(UnlockRules::UNLOCK_BOTTLE_COINS - 1);
    EXPECT_EQ(UnlockRules::RandomUnlockBottle(m_rs->m_skinsCondition).status, RandomUnlockStatus::NotEnoughGems);
    EXPECT_EQ(UserData::GetDiamonds(), UnlockRules::UNLOCK_BOTTLE_COINS - 1);

    // Level thresholds: the first threshold reached unlocks its item; a character
    // comes before a bottle skin reached at the same time.
    int firstCharacterLevel = 1 << 30, firstBottleLevel = 1 << 30;
    for (const CharacterSkin& c : m_rs->m_characters)
        if (c.LevelPassed > 0)
            firstCharacterLevel = std::min(firstCharacterLevel, c.LevelPassed);
    for (const SkinCondition& s : m_rs->m_skinsCondition)
        if (s.LevelPassed > 0)
            firstBottleLevel = std::min(firstBottleLevel, s.LevelPassed);
    ASSERT_LT(firstBottleLevel, firstCharacterLevel);

    UserData::SetCurrLevel(firstBottleLevel - 1);
    EXPECT_FALSE(UnlockRules::CheckLevelUnlock(m_rs->m_characters, m_rs->m_skinsCondition));
    UserData::SetCurrLevel(firstBottleLevel);
    UnlockedItem item = UnlockRules::CheckLevelUnlock(m_rs->m_characters, m_rs->m_skinsCondition);
    EXPECT_EQ(item.kind, ItemKind::Bottle);
    EXPECT_EQ(m_rs->m_skinsCondition[static_cast<size_t>(item.id)].LevelPassed, firstBottleLevel);
    EXPECT_EQ(UserData::GetCurrentBottle(), bought.item.id); // owned, not put in use

    UserData::SetCurrLevel(1000);
    item = UnlockRules::CheckLevelUnlock(m_rs->m_characters, m_rs->m_skinsCondition);
    EXPECT_EQ(item.kind, ItemKind::Character);
    EXPECT_EQ(m_rs->m_characters[static_cast<size_t>(item.index)].LevelPassed, firstCharacterLevel);
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);
}

// Built without the fixture, so it clears the stored preferences itself. UserData keeps cached
// values as well, and resetting them after the wipe stops old ownership from showing through.
TEST(ResourcesManagerTest, CheckFreeSkinsOwnsOnlyUnobtainableSkinsAndKeepsTheOneInUse)
{
    eng::Prefs::DeleteAll();
    UserData::ResetCaches();
    TqResourcesManager rs;
    rs.m_skinsCondition.resize(5);
    rs.m_skinsCondition[1].Coins = 0;          // no way in: given away
    rs.m_skinsCondition[2].Coins = 1000;       // for sale
    rs.m_skinsCondition[3].LevelPassed = 5;    // earned by levels
    rs.m_skinsCondition[4].InDailyReward = true; // a gift
    // Skin 1 is about to be given away. The later check that 0 is still current shows that a free
    // skin is owned without being put on.
    UserData::SetCurrentBottle(0);
    rs.CheckFreeSkins();
    EXPECT_TRUE(UserData::IsBottleOwned(1));
    EXPECT_FALSE(UserData::IsBottleOwned(2));
    EXPECT_FALSE(UserData::IsBottleOwned(3));
    EXPECT_FALSE(UserData::IsBottleOwned(4));
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
    eng::Prefs::DeleteAll();
    UserData::ResetCaches();
}

TEST(ResourcesManagerTest, BrokenTablesAreReportedByWhatAndWhere)
{
    eng::Engine::ResetAll();
    std::vector<std::string> errors;
    // Errors are gathered in a local vector that the sink refers to, so the sink is taken off
    // again at the end of the test.
    eng::Log::SetSink([&errors](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error)
            errors.emplace_back(line);
    });

    // A field of the wrong type fails the load and names the file, the record and the field.
    const eng::LoadResult bad = eng::ObjectFile::LoadTreeText(
        R"({"name": "Table", "components": [{"type": "TqResourcesManager",
            "m_skinsCondition": [{"Name": "A"}, {"Name": "B", "Coins": "lots"}]}]})",
        "Resources/Broken.json", *eng::World::Get().activeScene());
    // The wrong type stops the load, and the message is carried in the result rather than read
    // from the log.
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error.find("Resources/Broken.json"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("m_skinsCondition"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("Coins"), std::string::npos) << bad.error;

    // A table that loads but does not hold together is reported by the validation pass.
    const eng::LoadResult odd = eng::ObjectFile::LoadTreeText(
        R"({"name": "Table", "components": [{"type": "TqResourcesManager",
            "m_skinsCondition": [{"Name": "A"}, {"Name": "B"}],
            "m_characters": [{"Name": "Zed", "id": 4}],
            "m_dailyRewards": [{"Name": "Far", "BottleID": 7}, {"Name": "Who", "CharacterID": 3},
                               {"Name": "Nothing"}, {"Name": "Both", "Coins": 5, "BottleID": 1}]}]})",
        "Resources/Odd.json", *eng::World::Get().activeScene());
    // Each field here has the right type, so loading succeeds. What is wrong lies in how the
    // records relate, which only the validation looks at.
    ASSERT_TRUE(odd.ok()) << odd.error;
    ASSERT_EQ(odd.roots.size(), 1u);
    odd.roots.front()->GetComponent<TqResourcesManager>()->OnValidate();
    // Joined into one text, so each expected phrase is found whatever the order or number of
    // messages.
    std::string all;
    for (const auto& e : errors)
        all += e + "\n";
    // Each record breaks one rule. Zed sits at position 0 with id 4, Far points at skin 7 of two,
    // Who at character 3 of one, and Nothing holds no gift. Both pairs coins with skin 1, which
    // exists, so only the rule of one kind per gift applies.
    for (const char* part : {"m_characters[0] \"Zed\" has id 4", "holds 4 gifts; the cycle needs 9",
                             "\"Far\" names bottle skin 7", "\"Who\" names character 3", "\"Nothing\" gives nothing",
                             "\"Both\" gives more than one kind"})
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
    // The message also names the component and its object, so the table can be found in a larger
    // scene.
    EXPECT_NE(all.find("TqResourcesManager on \"Table\""), std::string::npos) << all;
    eng::Log::SetSink(nullptr);
    eng::Engine::ResetAll();
}

} // namespace
