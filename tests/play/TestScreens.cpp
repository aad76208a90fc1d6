// The game's pages in the booted game, driven by a player's presses only: the first
// run's character choice, the daily gift across restarts on moving days, the skins
// page's random unlock, the unlock after a won level, the level view's diamond counter
// and the settings switches that outlive a restart.
#include "tests/play/ScreensPlaySupport.h"

#include "data/UnlockRules.h"
#include "game/AutoPlayer.h"
#include "gameplay/level/PzGameManager.h"
#include "ui/UITextPopupMenu.h"
#include "ui/screens/SkinNode.h"
#include "ui/screens/UICharacterSelect.h"
#include "ui/screens/UIDailyRewardList.h"
#include "ui/screens/UIDiamondText.h"
#include "ui/screens/UIEndGame.h"
#include "ui/screens/UISettings.h"
#include "ui/screens/UIUnlockSkin.h"

#include <algorithm>

namespace {

using screensplay::ScreensPlayTest;

std::string ClaimLabel(int day) { return "CLAIM DAY " + std::to_string(day); }

// The text the diamond counter shows for each value, in order, from `from` to `to`.
std::vector<std::string> CountUp(int from, int to)
{
    std::vector<std::string> texts{UIDiamondText::GetPriceText(from)};
    for (int v = from; v != to;) {
        v += to - v <= UIDiamondText::SMALL_STEP_RANGE ? 1 : UIDiamondText::BIG_STEP;
        texts.push_back(UIDiamondText::GetPriceText(v));
    }
    return texts;
}

TEST_F(ScreensPlayTest, FirstRunChoosesACharacterAndTheNextRunOffersDayOne)
{
    ASSERT_TRUE(Boot());
    bool dailyOpened = false;
    m_onFrame = [&] { dailyOpened = dailyOpened || PageOpen(typeid(UIDailyRewardList)); };
    ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UICharacterSelect)); }, 120));

    ASSERT_TRUE(Press("CharacterButton1"));
    EXPECT_EQ(UserData::GetCurrCharacter(), 1);
    ASSERT_TRUE(Press("SelectedButton"));
    EXPECT_TRUE(RunUntil([] { return !PageOpen(typeid(UICharacterSelect)); }, 60));
    Frames(60);
    EXPECT_FALSE(dailyOpened) << "the first run offers no daily gift";
    EXPECT_EQ(UserData::GetCurrCharacter(), 1);
    EXPECT_EQ(UserData::GetConsecutiveDays(), 0);

    // The next run, even on the same day, counts the first gift day.
    ASSERT_TRUE(Boot());
    EXPECT_EQ(UserData::GetCurrCharacter(), 1);
    EXPECT_FALSE(PageOpen(typeid(UICharacterSelect)));
    ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UIDailyRewardList)); }, 120));
    EXPECT_EQ(TextOf(Page<UIDailyRewardList>()->m_claimText.Get()), ClaimLabel(1));
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

// One run a day for ten days: the cycle's nine gift days, then day 1 again; then a
// second run on the last day. Each gift is claimed as shown: diamonds are paid at once,
// a bottle skin or character opens the skins page with it owned and in use.
TEST_F(ScreensPlayTest, DailyGiftFollowsTheNineDayCycleAcrossRestarts)
{
    StoreReturningPlayer();
    std::vector<GiftKind> kindsSeen;
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE("run on day offset " + std::to_string(run));
        ASSERT_TRUE(Boot(run));
        const int day = (run - 1) % UserData::MAX_CONSECUTIVE_DAYS + 1;
        ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UIDailyRewardList)); }, 120));
        UIDailyRewardList* daily = Page<UIDailyRewardList>();
        EXPECT_EQ(TextOf(daily->m_claimText.Get()), ClaimLabel(day));
        ASSERT_NE(Table(), nullptr);
        ASSERT_GE(Table()->m_dailyRewards.size(), static_cast<size_t>(day));
        const Gift gift = Table()->m_dailyRewards[static_cast<size_t>(day - 1)];
        kindsSeen.push_back(gift.Kind());
        const int before = UserData::GetDiamonds();

        ASSERT_TRUE(Press("CollectButton"));
        switch (gift.Kind()) {
        case GiftKind::Coins:
            EXPECT_EQ(UserData::GetDiamonds(), before + gift.Coins);
            EXPECT_TRUE(RunUntil([] { return !PageOpen(typeid(UIDailyRewardList)); }, 60));
            EXPECT_FALSE(PageOpen(typeid(UISkins)));
            break;
        case GiftKind::Bottle:
        case GiftKind::Character: {
            const bool bottle = gift.Kind() == GiftKind::Bottle;
            const int id = bottle ? gift.BottleID : gift.CharacterID;
            EXPECT_TRUE(RunUntil([&] {
                return PageShown(typeid(UISkins)) &&
                       (bottle ? UserData::IsBottleOwned(id) && UserData::GetCurrentBottle() == id
                               : UserData::IsCharacterOwned(id) && UserData::GetCurrCharacter() == id);
            }, 120)) << "gift " << gift.Name;
            EXPECT_FALSE(PageOpen(typeid(UIDailyRewardList)));
            EXPECT_EQ(UserData::GetDiamonds(), before);
            ASSERT_TRUE(Press("BackButton"));
            EXPECT_TRUE(RunUntil([] { return !PageOpen(typeid(UISkins)); }, 60));
            break;
        }
        case GiftKind::None:
            ADD_FAILURE() << "gift day " << day << " gives nothing";
            break;
        }
        EXPECT_EQ(UserData::GetConsecutiveDays(), day);
        EXPECT_TRUE(m_errors.empty()) << Errors();
    }
    // The shipped cycle has all three kinds of gift.
    for (GiftKind kind : {GiftKind::Coins, GiftKind::Bottle, GiftKind::Character})
        EXPECT_NE(std::find(kindsSeen.begin(), kindsSeen.end(), kind), kindsSeen.end());

    // A second start on the same day offers nothing.
    ASSERT_TRUE(Boot(10));
    bool dailyOpened = false;
    m_onFrame = [&] { dailyOpened = dailyOpened || PageOpen(typeid(UIDailyRewardList)); };
    Frames(90);
    EXPECT_FALSE(dailyOpened);
    EXPECT_EQ(UserData::GetConsecutiveDays(), 1);
}

// A bottle gift the player owns already opens the skins page, which neither selects it
// nor grants it again.
TEST_F(ScreensPlayTest, AnOwnedBottleGiftIsNotPutInUse)
{
    StoreReturningPlayer();
    ASSERT_TRUE(Boot()); // the day is counted already: a look at the gift list only
    ASSERT_NE(Table(), nullptr);
    const auto& gifts = Table()->m_dailyRewards;
    const auto isBottle = [](const Gift& g) { return g.Kind() == GiftKind::Bottle; };
    const auto it = std::find_if(gifts.begin(), gifts.end(), isBottle);
    ASSERT_NE(it, gifts.end()) << "no bottle gift in the cycle";
    const int day = static_cast<int>(it - gifts.begin()) + 1;
    const int bottle = it->BottleID;
    Shutdown();
    WithStore([&] {
        eng::Prefs::SetInt(UserData::CONSECUTIVE_DAYS, day - 1);
        UserData::SetBottleOwned(bottle, false);
    });

    ASSERT_TRUE(Boot(1));
    ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UIDailyRewardList)); }, 120));
    EXPECT_EQ(TextOf(Page<UIDailyRewardList>()->m_claimText.Get()), ClaimLabel(day));
    ASSERT_TRUE(Press("CollectButton"));
    ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UISkins)); }, 120));
    Frames(5);
    EXPECT_EQ(UISkins::GotoBottleSkin, -1) << "the grant was not taken";
    EXPECT_TRUE(UserData::IsBottleOwned(bottle));
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

TEST_F(ScreensPlayTest, RandomBottleUnlockCostsExactlyItsPrice)
{
    struct Case {
        int balance;
        bool unlocks;
    };
    for (const Case c : {Case{UnlockRules::UNLOCK_BOTTLE_COINS, true}, Case{UnlockRules::UNLOCK_BOTTLE_COINS - 1, false}}) {
        SCOPED_TRACE("balance " + std::to_string(c.balance));
        Shutdown();
        std::filesystem::remove_all(m_dataDir);
        std::filesystem::create_directories(m_dataDir);
        StoreReturningPlayer(1, c.balance);
        ASSERT_TRUE(Boot());
        ASSERT_TRUE(Press("SkinButton"));
        ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UISkins)); }, 120));
        ASSERT_TRUE(Press("UnlockRandomButton"));
        Frame(); // the page applies the grant in its next frame

        const TqResourcesManager* table = Table();
        ASSERT_NE(table, nullptr);
        if (c.unlocks) {
            const int id = UserData::GetCurrentBottle();
            ASSERT_GT(id, 0) << "no bottle skin put in use";
            ASSERT_LT(static_cast<size_t>(id), table->m_skinsCondition.size());
            EXPECT_GT(table->m_skinsCondition[static_cast<size_t>(id)].Coins, 0) << "skin " << id << " is not for sale";
            EXPECT_TRUE(UserData::IsBottleOwned(id));
            EXPECT_EQ(UserData::GetDiamonds(), 0);
            const SkinNode* cell = Page<UISkins>()->GetSkinNodeByID(id);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(Shown(cell->m_newUnlockedText.Get()));
            EXPECT_FALSE(PageOpen(typeid(UITextPopupMenu)));
        } else {
            ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UITextPopupMenu)); }, 60));
            const UITextPopupMenu* popup = Page<UITextPopupMenu>();
            EXPECT_EQ(TextOf(popup->m_popupText.Get()), "Not Enough Gems!");
            if (Pz::PzGameManager::IsRewardVideoLoaded()) {
                EXPECT_TRUE(Shown(popup->m_outOfFunsPopup.Get()));
            } else {
                EXPECT_EQ(TextOf(popup->m_buttonText.Get()), "GOT IT");
                ASSERT_TRUE(Press(UITextPopupMenu::GOT_IT_BUTTON));
                EXPECT_TRUE(RunUntil([] { return !PageOpen(typeid(UITextPopupMenu)); }, 60));
            }
            EXPECT_EQ(UserData::GetDiamonds(), c.balance);
            EXPECT_EQ(UserData::GetCurrentBottle(), 0);
            for (int id = 1; id < UserData::BOTTLE_SKIN_COUNT; ++id)
                EXPECT_FALSE(UserData::IsBottleOwned(id)) << "skin " << id;
            EXPECT_TRUE(PageOpen(typeid(UISkins)));
        }
        EXPECT_TRUE(m_errors.empty()) << Errors();
    }
}

// Level index 4 is level 5 on screen; winning it reaches the first level threshold of
// the table, a bottle skin (no character has a threshold that low).
TEST_F(ScreensPlayTest, WinningPastALevelThresholdOffersTheUnlockedSkin)
{
    StoreReturningPlayer(4);
    ASSERT_TRUE(Boot());
    const TqResourcesManager* table = Table();
    ASSERT_NE(table, nullptr);
    int expected = -1;
    for (size_t id = 0; id < table->m_skinsCondition.size() && expected < 0; ++id)
        if (table->m_skinsCondition[id].LevelPassed == 5)
            expected = static_cast<int>(id);
    ASSERT_GT(expected, 0) << "the table has no bottle skin for level 5";
    for (const CharacterSkin& c : table->m_characters)
        ASSERT_FALSE(c.LevelPassed > 0 && c.LevelPassed <= 5) << c.Name << " would come first";

    // The bot plays the level; the player takes over at the pop-up.
    AutoPlayer* bot = AutoPlayer::Create(0.0f, 1);
    ASSERT_TRUE(RunUntil([] { return PageOpen(typeid(UIUnlockSkin)); }, 9000)) << "bot: " << bot->Status();
    eng::DestroyImmediate(&bot->gameObject());

    const UIUnlockSkin* unlock = Page<UIUnlockSkin>();
    EXPECT_EQ(UserData::GetCurrLevel(), 5);
    EXPECT_EQ(unlock->m_bottleUnlock, expected);
    EXPECT_EQ(unlock->m_characterUnlock, -1);
    EXPECT_TRUE(UserData::IsBottleOwned(expected));
    EXPECT_EQ(UserData::GetCurrentBottle(), 0) << "owned, not in use before the press";
    EXPECT_TRUE(Shown(unlock->m_bottleIcon.Get()));
    EXPECT_FALSE(Shown(unlock->m_characterIcon.Get()));

    ASSERT_TRUE(Press(UIUnlockSkin::USE_IT_BUTTON));
    EXPECT_EQ(UserData::GetCurrentBottle(), expected);
    // The level's end goes on: the claim, then the next level.
    ASSERT_TRUE(Press("ClaimButton"));
    EXPECT_TRUE(RunUntil([] { return !PageOpen(typeid(UIEndGame)) && PageShown(typeid(UIHome)); }, 900));
    EXPECT_EQ(UserData::GetCurrentBottle(), expected);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

// The level view's counter, read every frame: the daily gift's diamonds count up, a
// purchase on the skins page shows at once.
TEST_F(ScreensPlayTest, LevelDiamondCounterCountsGainsUpAndShowsSpendsAtOnce)
{
    const int start = UnlockRules::UNLOCK_BOTTLE_COINS;
    StoreReturningPlayer(1, start);
    ASSERT_TRUE(Boot(1));
    ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UIDailyRewardList)); }, 120));
    ASSERT_NE(Table(), nullptr);
    ASSERT_FALSE(Table()->m_dailyRewards.empty());
    const int gain = Table()->m_dailyRewards[0].Coins;
    ASSERT_GT(gain, UIDiamondText::SMALL_STEP_RANGE) << "day 1 gives no diamonds to count";
    ASSERT_NE(TqLevelManager::I.Get(), nullptr);
    const eng::Ref<UIDiamondText> counter = TqLevelManager::I->m_diamondUI;
    ASSERT_TRUE(counter);

    std::vector<std::string> shown;
    m_onFrame = [&] {
        const std::string text = counter ? TextOf(counter->m_text.Get()) : std::string();
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
    };
    m_onFrame();
    EXPECT_EQ(shown, std::vector<std::string>{UIDiamondText::GetPriceText(start)});
    ASSERT_TRUE(Press("CollectButton"));
    ASSERT_TRUE(RunUntil([&] { return counter && counter->IsFinished(); }, 120));
    EXPECT_EQ(shown, CountUp(start, start + gain));

    shown.clear();
    ASSERT_TRUE(Press("SkinButton"));
    ASSERT_TRUE(Press("UnlockRandomButton"));
    Frames(5);
    EXPECT_EQ(UserData::GetDiamonds(), gain);
    const std::vector<std::string> spend{UIDiamondText::GetPriceText(start + gain), UIDiamondText::GetPriceText(gain)};
    EXPECT_EQ(shown, spend);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

// Two rounds of switching both off and on again through the settings pop-up; each
// round's state is what the next run starts with.
TEST_F(ScreensPlayTest, SettingsSwitchesOutliveARestart)
{
    StoreReturningPlayer();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switching on" : "switching off");
        ASSERT_TRUE(Boot());
        ASSERT_TRUE(Press("SettingsButton"));
        ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UISettings)); }, 60));
        ASSERT_TRUE(Press("VibrateButton"));
        ASSERT_TRUE(Press("SoundButton"));
        EXPECT_EQ(UserData::IsVibrateOn(), on);
        EXPECT_EQ(Pz::PzMusicSave::SoundIsOn, on);
        EXPECT_EQ(eng::AudioListener::pause(), !on);
        // The backdrop closes it: a tap beside the panel, near the top of the screen.
        ASSERT_TRUE(Press(UIPage::DARK_PANEL, glm::vec2(0.5f, 0.95f)));
        EXPECT_TRUE(RunUntil([] { return !PageOpen(typeid(UISettings)); }, 60));

        ASSERT_TRUE(Boot());
        EXPECT_EQ(UserData::IsVibrateOn(), on);
        EXPECT_EQ(Pz::PzMusicSave::SoundIsOn, on);
        EXPECT_EQ(eng::AudioListener::pause(), !on) << "the stored sound switch is applied at start";
        ASSERT_TRUE(Press("SettingsButton"));
        ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UISettings)); }, 60));
        const UISettings* settings = Page<UISettings>();
        EXPECT_EQ(Shown(settings->m_vibrateOffIcon.Get()), !on);
        EXPECT_EQ(Shown(settings->m_soundOffIcon.Get()), !on);
        EXPECT_TRUE(m_errors.empty()) << Errors();
    }
}

} // namespace
