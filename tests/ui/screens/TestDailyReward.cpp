/*
 * Checks the daily reward page from the day count to the gift received. The fixture creates the
 * page hidden; a test raises the day count, opens the page and presses the collect button.
 * Diamonds go straight to the balance, while a bottle or character id is left in a static field of
 * the skins page, which grants and equips it. Those statics hold -1 when nothing is waiting and
 * outlive a test, so they are reset before and after.
 */
#include "ScreensTestSupport.h"

#include "engine/ui/Image.h"
#include "engine/ui/SpriteCatalog.h"
#include "ui/screens/DailyRewardNode.h"
#include "ui/screens/UIDailyRewardList.h"
#include "ui/screens/UISkins.h"

#include <filesystem>

using namespace screenstest;

namespace {

// Decides both what the fixture loads and what the item test can check: asking for a missing
// template would fail the test, so without it the tests stop at the id handed over.
bool HaveSkinsPage() { return std::filesystem::exists(VANTREL_SOURCE_DIR "/assets/UIs/UISkins.json"); }

class DailyRewardTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        UISkins::GotoBottleSkin = -1;
        UISkins::GotoCharacterSkin = -1;
        UserData::SetCurrCharacter(0);
        // Sizes given here make the picture scale predictable: 256 / 128 = 2 for the diamond.
        eng::SpriteCatalog::Set("icon_bottle_0", {glm::vec2(256, 256)});
        eng::SpriteCatalog::Set("ui/diamond", {glm::vec2(160, 128)});
        handler = HaveSkinsPage() ? StartPages({"UIs/UIDailyRewardList", "UIs/UISkins"})
                                  : StartPages({"UIs/UIDailyRewardList"});
        ASSERT_NE(handler, nullptr);
        page = UIDailyRewardList::I.Get();
        ASSERT_NE(page, nullptr) << "registered at creation, while still hidden";
        EXPECT_FALSE(page->gameObject().activeSelf());
    }
    void TearDown() override
    {
        UISkins::GotoBottleSkin = -1;
        UISkins::GotoCharacterSkin = -1;
        ScreensTest::TearDown();
    }
    // Opens the page as the daily check does after counting `day` days.
    void OpenOnDay(int day)
    {
        // Raises the count but cannot lower it, so a test that opens the page twice must go to a
        // later day, as 3 then 6 or 1 then 7.
        while (UserData::GetConsecutiveDays() < day)
            UserData::IncreaseConsecutiveDays();
        page->Enable(true);
        Settle();
    }
    DailyRewardNode* Cell(size_t i) const { return page->m_rewardNodes.at(i).Get(); }
    // The marker keeps an unassigned text apart from an empty one, which is the expected result
    // for a day without a gift.
    static std::string Text(const eng::Ref<eng::TextGraphic>& t) { return t ? t->text() : "<none>"; }

    UIHandler* handler = nullptr;
    UIDailyRewardList* page = nullptr;
};

TEST_F(DailyRewardTest, CellsShowEachGiftTheWayItIsGrantedAndTheDayReached)
{
    OpenOnDay(3);
    EXPECT_TRUE(handler->HaveModalNode());
    ASSERT_EQ(page->m_rewardNodes.size(), 9u);
    // Diamond gifts show their amount and item gifts just their kind, so the exact bottle or
    // character is checked through the picture instead.
    const char* types[] = {"100", "200", "BOTTLE", "300", "400", "CHARACTER", "500", "BOTTLE", "CHARACTER"};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        DailyRewardNode* cell = Cell(i);
        ASSERT_NE(cell, nullptr);
        const Gift& gift = m_resources->m_dailyRewards[i];
        EXPECT_EQ(cell->m_id, static_cast<int>(i) + 1);
        EXPECT_EQ(Text(cell->m_dayText), "DAY " + std::to_string(i + 1));
        EXPECT_EQ(Text(cell->m_typeText), types[i]);
        const std::string expectedPic = gift.Kind() == GiftKind::Coins    ? "ui/diamond"
                                        : gift.Kind() == GiftKind::Bottle ? m_resources->GetBottleIcon(gift.BottleID)
                                                                          : "icon_char_" + std::to_string(gift.CharacterID);
        EXPECT_EQ(cell->m_pic->sprite(), expectedPic);
        // Cells count from 0 and days from 1: on day 3, cells 0 and 1 are claimed and cell 2 is
        // the current one.
        EXPECT_EQ(Shown(cell->m_claimedFrame.Get()), i < 2);
        EXPECT_EQ(Shown(cell->m_currentFrame.Get()), i == 2);
    }
    // Pictures share the reference height: the diamond (128 high) is scaled to 256.
    EXPECT_FLOAT_EQ(Cell(0)->m_pic->transform().localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(Cell(0)->m_pic->transform().localScale().y, 2.0f);
    EXPECT_EQ(TextOf(FindButton("CollectButton") ? &FindButton("CollectButton")->gameObject() : nullptr), "CLAIM DAY 3");
    EXPECT_EQ(page->m_currentDayIndex, 3);
}

TEST_F(DailyRewardTest, ClaimingDiamondsPaysThemOnceAndCloses)
{
    UserData::SetDiamonds(50);
    OpenOnDay(2);
    ASSERT_TRUE(Press("CollectButton"));
    // The 50 held before plus the 200 of day 2.
    EXPECT_EQ(UserData::GetDiamonds(), 250);
    // The page counts as disabled right after the press, but its object goes inactive only once
    // the closing frames have run.
    EXPECT_FALSE(page->IsEnabled());
    EXPECT_EQ(FindButton("CollectButton"), nullptr) << "hidden once claimed";
    Settle();
    EXPECT_FALSE(page->gameObject().activeSelf());
    // A tap in the middle of the screen after closing must not pay a second time.
    Tap({540, 960});
    EXPECT_EQ(UserData::GetDiamonds(), 250);
    EXPECT_EQ(UISkins::GotoBottleSkin, -1);
    EXPECT_EQ(UISkins::GotoCharacterSkin, -1);
}

TEST_F(DailyRewardTest, ItemGiftsAreHandedToTheSkinsPage)
{
    struct Case {
        int day;
        bool bottle;
        int id;
    };
    // Days must rise from case to case because both share one day count. Day 3 gives bottle 10 and
    // day 6 gives character 8.
    for (const Case c : {Case{3, true, 10}, Case{6, false, 8}}) {
        SCOPED_TRACE(c.day);
        const int diamonds = UserData::GetDiamonds();
        OpenOnDay(c.day);
        ASSERT_TRUE(Press("CollectButton"));
        EXPECT_EQ(UserData::GetDiamonds(), diamonds);
        EXPECT_FALSE(page->IsEnabled());
        if (!HaveSkinsPage()) {
            EXPECT_EQ(c.bottle ? UISkins::GotoBottleSkin : UISkins::GotoCharacterSkin, c.id);
            // No skins page is there to take the id, so it is cleared by hand; otherwise the
            // bottle of the first case would still be waiting in the second.
            UISkins::GotoBottleSkin = UISkins::GotoCharacterSkin = -1;
            continue;
        }
        Settle();
        EXPECT_TRUE(handler->IsCurrMenu(typeid(UISkins)));
        EXPECT_EQ(UISkins::GotoBottleSkin, -1) << "consumed by the skins page";
        EXPECT_EQ(UISkins::GotoCharacterSkin, -1);
        if (c.bottle) {
            EXPECT_TRUE(UserData::IsBottleOwned(c.id));
            EXPECT_EQ(UserData::GetCurrentBottle(), c.id);
        } else {
            EXPECT_TRUE(UserData::IsCharacterOwned(c.id));
            EXPECT_EQ(UserData::GetCurrCharacter(), c.id);
        }
        // Takes the skins page off again so that the next case opens the reward page without it.
        handler->PopMenu();
        Settle();
    }
}

TEST_F(DailyRewardTest, ShortListsHideSpareCellsAndADayWithoutAGiftGivesNothing)
{
    // The list is changed after the page was created but before it opens, so the checks below also
    // show that the cells are filled on opening. Five entries leave cells 5 to 8 hidden.
    m_resources->m_dailyRewards.resize(5);
    // Day 1 reads entry 0, so a default gift there makes the first claim an empty one.
    m_resources->m_dailyRewards[0] = Gift{};
    UserData::SetDiamonds(10);

    OpenOnDay(1);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(Cell(i)->gameObject().activeSelf(), i < 5) << i;
    EXPECT_EQ(Text(Cell(0)->m_typeText), "") << "an empty entry shows no gift";
    EXPECT_FALSE(Shown(&Cell(0)->m_pic->gameObject()));
    ASSERT_TRUE(Press("CollectButton"));
    EXPECT_EQ(UserData::GetDiamonds(), 10);
    Settle();
    EXPECT_FALSE(page->gameObject().activeSelf()) << "the player is not trapped on a modal page";

    OpenOnDay(7); // past the end of the list
    // The label keeps the real day and is not held to the five entries of the list.
    EXPECT_EQ(TextOf(&FindButton("CollectButton")->gameObject()), "CLAIM DAY 7");
    ASSERT_TRUE(Press("CollectButton"));
    EXPECT_EQ(UserData::GetDiamonds(), 10);
    EXPECT_EQ(UISkins::GotoBottleSkin, -1);
    EXPECT_EQ(UISkins::GotoCharacterSkin, -1);
    Settle();
    EXPECT_FALSE(page->gameObject().activeSelf());
}

} // namespace
