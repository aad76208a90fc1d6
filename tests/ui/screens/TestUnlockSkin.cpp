/*
 * Checks the pop-up that gives out skins earned by reaching a level. CheckSkinUnlock looks at the
 * current level, grants at most one item, records its id in m_characterUnlock or m_bottleUnlock
 * and opens the page. The player then puts the item in use or declines, and both ids return to -1
 * once the page is off. Tests set the level first, call Check, and settle after a button press
 * before checking again.
 */
#include "ScreensTestSupport.h"

#include "ui/screens/UIUnlockSkin.h"

using namespace eng;
using namespace screenstest;

namespace {

class UnlockSkinTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        ASSERT_NE(StartPages({"UIs/UIUnlockSkin"}), nullptr);
        for (const std::string& line : m_log)
            EXPECT_NE(line.rfind("E ", 0), 0u) << line;
        page = UIHandler::I()->GetMenu<UIUnlockSkin>();
        ASSERT_NE(page, nullptr);
        // A known character in use lets the tests tell an item that is merely owned from one put
        // in use.
        UserData::SetCurrCharacter(0);
    }
    // Runs the check as the level-won sequence does, and lets the pop-up come in.
    bool Check()
    {
        const bool unlocked = page->CheckSkinUnlock();
        // Settling also matters when nothing was unlocked, since callers then check that the page
        // has stayed off.
        Settle();
        return unlocked;
    }
    std::string Title() const { return page->m_titleText->text(); }

    UIUnlockSkin* page = nullptr;
};

TEST_F(UnlockSkinTest, OneItemPerWinCharactersFirstThenBottleSkins)
{
    // Level 10 reaches character 6 (threshold 10) and bottle skin 8 (threshold 5) at once.
    UserData::SetCurrLevel(10);
    ASSERT_TRUE(Check());
    EXPECT_TRUE(page->IsEnabled());
    EXPECT_TRUE(page->IsModalUI());
    EXPECT_EQ(page->m_characterUnlock, 6);
    EXPECT_EQ(page->m_bottleUnlock, -1);
    EXPECT_TRUE(UserData::IsCharacterOwned(6));
    EXPECT_EQ(UserData::GetCurrCharacter(), 0) << "owned, not yet in use";
    EXPECT_FALSE(UserData::IsBottleOwned(8)) << "one item per call";
    EXPECT_TRUE(page->m_characterIcon->gameObject().activeSelf());
    EXPECT_FALSE(page->m_bottleIcon->gameObject().activeSelf());
    EXPECT_EQ(page->m_characterIcon->sprite(), "icon_char_6");
    EXPECT_EQ(Title(), "NEW CHARACTER!");

    ASSERT_TRUE(Press(UIUnlockSkin::NO_BUTTON));
    Settle();
    EXPECT_FALSE(page->gameObject().activeSelf());
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);
    EXPECT_EQ(page->m_characterUnlock, -1) << "forgotten once the page is off";

    // The next win unlocks the bottle skin.
    ASSERT_TRUE(Check());
    EXPECT_EQ(page->m_bottleUnlock, 8);
    EXPECT_TRUE(UserData::IsBottleOwned(8));
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
    EXPECT_TRUE(page->m_bottleIcon->gameObject().activeSelf());
    EXPECT_FALSE(page->m_characterIcon->gameObject().activeSelf());
    EXPECT_EQ(page->m_bottleIcon->sprite(), "icon_bottle_8");
    EXPECT_EQ(Title(), "NEW SKIN!");
    ASSERT_TRUE(Press(UIUnlockSkin::USE_IT_BUTTON));
    Settle();
    EXPECT_EQ(UserData::GetCurrentBottle(), 8);
    EXPECT_EQ(UserData::GetCurrCharacter(), 0) << "only the item shown is put in use";
    EXPECT_FALSE(page->gameObject().activeSelf());

    // Nothing else is due until level 15.
    EXPECT_FALSE(Check());
    EXPECT_FALSE(page->gameObject().activeSelf());
    EXPECT_EQ(page->m_bottleUnlock, -1);
    EXPECT_EQ(page->m_characterUnlock, -1);
}

TEST_F(UnlockSkinTest, UseItPutsAnUnlockedCharacterInUse)
{
    UserData::SetCurrLevel(25); // characters 6 and 7 are both due: 6 comes first
    ASSERT_TRUE(Check());
    ASSERT_EQ(page->m_characterUnlock, 6);
    ASSERT_TRUE(Press(UIUnlockSkin::USE_IT_BUTTON));
    // Read before Settle, so the character has to be in use as soon as the button is pressed.
    EXPECT_EQ(UserData::GetCurrCharacter(), 6);
    Settle();
    ASSERT_TRUE(Check());
    EXPECT_EQ(page->m_characterUnlock, 7);
    // Level 25 is far above the bottle skin's threshold of 5, but with character 7 still due the
    // bottle skin has to wait for a later win.
    EXPECT_FALSE(UserData::IsBottleOwned(8));
}

TEST_F(UnlockSkinTest, BelowEveryThresholdOrWithoutATableNothingHappens)
{
    // One below 5, the lowest threshold.
    UserData::SetCurrLevel(4);
    EXPECT_FALSE(Check());
    EXPECT_FALSE(page->gameObject().activeSelf());
    m_gameManager->m_rsManager = nullptr;
    // Level 30 would make character 6 due, so the false result here comes from the absent table
    // and not from the level.
    UserData::SetCurrLevel(30);
    EXPECT_FALSE(Check());
    EXPECT_FALSE(UserData::IsCharacterOwned(6));
}

} // namespace
