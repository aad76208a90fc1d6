#include "ScreensTestSupport.h"
#include "data/UnlockRules.h"

#include "engine/core/Input.h"
#include "engine/ui/ScrollRect.h"
#include "ui/screens/SkinNode.h"
#include "ui/screens/TqUIChaSkinNode.h"
#include "ui/screens/UIDiamondText.h"
#include "ui/screens/UISkins.h"
#include "ui/screens/UIUnlockSkin.h"

using namespace eng;
using namespace screenstest;

namespace {

const glm::vec4 WHITE(1.0f);
const glm::vec4 BLACK(0.0f, 0.0f, 0.0f, 1.0f);

class SkinsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The page takes a value other than -1 as a grant to hand out, so this has to be reset
        // before the page runs its first frame.
        UISkins::GotoBottleSkin = -1;
        UISkins::GotoCharacterSkin = -1;
        // A fixed seed makes the random unlocks pick the same items on each run.
        eng::Random::InitState(7);
        ASSERT_NE(StartPages({"UIs/UISkins"}), nullptr);
        // Log lines that start with "E " are errors, so a page that loads but reports a problem
        // fails here rather than in a later check.
        for (const std::string& line : m_log)
            EXPECT_NE(line.rfind("E ", 0), 0u) << line;
        skins = UIHandler::I()->GetMenu<UISkins>();
        ASSERT_NE(skins, nullptr);
        // Bottle and Character index these lists without a range check, so the sizes are asserted
        // first. They also fix the valid ids: 0 to 11 for bottles and 0 to 9 for characters.
        ASSERT_EQ(skins->m_skinNodes.size(), 12u);
        ASSERT_EQ(skins->m_characterNodes.size(), 10u);
    }
    void TearDown() override
    {
        UISkins::GotoBottleSkin = -1;
        UISkins::GotoCharacterSkin = -1;
        ScreensTest::TearDown();
    }
    // An ASSERT in a helper returns from the helper alone, so a test that calls this goes on after
    // a failure.
    void Open()
    {
        UIHandler::I()->GotoMenu<UISkins>();
        Settle();
        ASSERT_TRUE(skins->IsEnabled());
    }
    SkinNode& Bottle(int i) { return *skins->m_skinNodes[static_cast<size_t>(i)]; }
    TqUIChaSkinNode& Character(int i) { return *skins->m_characterNodes[static_cast<size_t>(i)]; }
    bool BottlesShown() const { return skins->m_bottlesList->gameObject().activeSelf(); }
    bool CharactersShown() const { return skins->m_charactersList->gameObject().activeSelf(); }
    // Whether the centre of the cell lies inside the list's visible window.
    static bool Visible(const ScrollRect& list, const Component& cell)
    {
        // Corners 0 and 2 are the lower left and upper right of the viewport. The comparisons are
        // strict, so a centre exactly on the edge counts as hidden.
        const auto corners = list.viewport()->GetWorldCorners();
        const glm::vec2 c = ScreenCentre(cell);
        return c.x > corners[0].x && c.x < corners[2].x && c.y > corners[0].y && c.y < corners[2].y;
    }
    static float ViewMiddle(const ScrollRect& list)
    {
        const auto corners = list.viewport()->GetWorldCorners();
        return (corners[0].y + corners[2].y) * 0.5f;
    }
    static void OwnBottles(std::initializer_list<int> ids)
    {
        for (int id : ids)
            UserData::SetBottleOwned(id, false);
    }
    static void OwnCharacters(std::initializer_list<int> ids)
    {
        for (int id : ids)
            UserData::SetCharacterOwned(id, false);
    }
    bool PopupShown() const
    {
        // Before a pop-up instance exists the pointer is null, which counts as not shown.
        UITextPopupMenu* popup = UITextPopupMenu::instance.Get();
        return popup && popup->IsEnabled();
    }

    UISkins* skins = nullptr;
};

TEST_F(SkinsTest, OpensOnTheBottlesTabWithCellsInAGridOfThree)
{
    Open();
    EXPECT_TRUE(BottlesShown());
    EXPECT_FALSE(CharactersShown());
    EXPECT_EQ(skins->m_bottlesButtonBar->sprite(), skins->m_selectedBar);
    EXPECT_TRUE(skins->m_bottlesButtonBar->enabled());
    EXPECT_FALSE(skins->m_charactersButtonBar->enabled()) << "the other tab shows no bar";
    EXPECT_EQ(skins->m_priceToUnlockText->text(), UIDiamondText::GetPriceText(UnlockRules::UNLOCK_BOTTLE_COINS));
    EXPECT_TRUE(Shown(skins->m_unlockRandom.Get()));
    const Transform* dice = skins->m_unlockRandom->transform().Find("Dice");
    ASSERT_NE(dice, nullptr);
    EXPECT_EQ(dice->gameObject().GetComponent<Image>()->sprite(), "ui/icon_dice");
    EXPECT_EQ(FindButton(UISkins::VIDEO_ADS_BUTTON), nullptr) << "no reward video is ever loaded yet";
    ASSERT_NE(FindObjectOfType<UIDiamondText>(), nullptr) << "the balance is on the page";

    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const auto& name = Bottle(i).gameObject().name();
        EXPECT_NE(name.find(UISkins::SKIN_BUTTON), std::string::npos);
        EXPECT_EQ(name.find(UISkins::CHA_SKIN_BUTTON), std::string::npos);
        EXPECT_EQ(Bottle(i).m_id, i);
    }
    const glm::vec2 c0 = ScreenCentre(Bottle(0)), c1 = ScreenCentre(Bottle(1)), c2 = ScreenCentre(Bottle(2));
    const glm::vec2 c3 = ScreenCentre(Bottle(3));
    EXPECT_FLOAT_EQ(c0.y, c1.y);
    EXPECT_FLOAT_EQ(c0.y, c2.y);
    EXPECT_LT(c0.x, c1.x);
    EXPECT_LT(c1.x, c2.x);
    EXPECT_FLOAT_EQ(c3.x, c0.x) << "the fourth cell starts the second row";
    EXPECT_LT(c3.y, c0.y);
    EXPECT_TRUE(Visible(*skins->m_bottlesList, Bottle(0)));

    // A locked cell tells how it unlocks; an owned one does not.
    EXPECT_FALSE(Shown(&Bottle(0).m_unlockHint->gameObject())) << "the skin in use";
    for (int i = 1; i < 12; ++i) {
        const SkinCondition& c = m_resources->m_skinsCondition[static_cast<size_t>(i)];
        const std::string hint = UnlockRules::UnlockHint(c.Coins, c.LevelPassed, c.InDailyReward);
        SCOPED_TRACE(i);
        ASSERT_NE(Bottle(i).m_unlockHint.Get(), nullptr);
        EXPECT_EQ(Bottle(i).m_unlockHint->text(), hint);
        EXPECT_EQ(Shown(&Bottle(i).m_unlockHint->gameObject()), !hint.empty());
    }

    ASSERT_TRUE(Press(UISkins::CHARACTERS_BUTTON));
    EXPECT_FALSE(BottlesShown());
    EXPECT_TRUE(CharactersShown());
    EXPECT_FALSE(skins->m_bottlesButtonBar->enabled());
    EXPECT_EQ(skins->m_charactersButtonBar->sprite(), skins->m_selectedBar);
    EXPECT_EQ(skins->m_priceToUnlockText->text(), UIDiamondText::GetPriceText(UnlockRules::UNLOCK_CHARACTERS_COINS));
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(Character(i).gameObject().name().find(UISkins::CHA_SKIN_BUTTON), std::string::npos);
    ASSERT_TRUE(Press(UISkins::BOTTLES_BUTTON));
    EXPECT_TRUE(BottlesShown());
    EXPECT_EQ(skins->m_priceToUnlockText->text(), UIDiamondText::GetPriceText(UnlockRules::UNLOCK_BOTTLE_COINS));
}

TEST_F(SkinsTest, CellsShowOwnershipUseAndSilhouettes)
{
    // Ownership and use are set before Open, so the cells have to pick them up when the page
    // appears.
    OwnBottles({3});
    UserData::SetCurrentBottle(3);
    OwnCharacters({4});
    UserData::SetCurrCharacter(4);
    Open();

    // Use and ownership are separate: a tick needs the item to be the current one, as id 0 shows
    // by being unlocked without a tick. The question mark goes with a locked item that has no
    // price.
    struct Case {
        int id;
        bool unlocked, tick, question;
    };
    // 0 free, 3 owned and in use, 1 locked with a price, 8 locked without one.
    for (const Case& c : {Case{0, true, false, false}, Case{3, true, true, false}, Case{1, false, false, false},
                          Case{8, false, false, true}}) {
        SCOPED_TRACE(c.id);
        SkinNode& n = Bottle(c.id);
        // The icon itself is the same for locked and unlocked cells; a black tint is what turns it
        // into a silhouette.
        EXPECT_EQ(n.m_icon->sprite(), m_resources->m_skinsCondition[static_cast<size_t>(c.id)].m_icon);
        EXPECT_EQ(n.m_icon->color(), c.unlocked ? WHITE : BLACK);
        EXPECT_EQ(Shown(n.m_lockFrame.Get()), !c.unlocked);
        EXPECT_EQ(Shown(n.m_tickIcon.Get()), c.tick);
        EXPECT_EQ(Shown(n.m_questionMark.Get()), c.question);
        EXPECT_EQ(Shown(&n.m_recapImage->gameObject()), c.unlocked);
        EXPECT_FALSE(Shown(n.m_newUnlockedText.Get()));
    }
    // 1 free, 4 owned and in use, 2 priced, 6 a level reward (no price).
    for (const Case& c : {Case{1, true, false, false}, Case{4, true, true, false}, Case{2, false, false, false},
                          Case{6, false, false, true}}) {
        SCOPED_TRACE(c.id);
        TqUIChaSkinNode& n = Character(c.id);
        EXPECT_EQ(n.m_pic->sprite(), m_resources->m_characters[static_cast<size_t>(c.id)].icon);
        EXPECT_EQ(n.m_pic->color(), c.unlocked ? WHITE : BLACK);
        EXPECT_EQ(n.m_tickIcon->activeSelf(), c.tick);
        EXPECT_EQ(n.m_questionMark->activeSelf(), c.question);
    }
}

TEST_F(SkinsTest, PressingAnOwnedCellSelectsItAndOtherPressesDoNothing)
{
    OwnBottles({1});
    Open();
    ASSERT_EQ(UserData::GetCurrentBottle(), 0);

    // A locked cell still accepts the press, so Press succeeds and the unchanged current bottle is
    // what proves that nothing was selected.
    ASSERT_TRUE(Press("SkinButton2")); // locked
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
    ASSERT_TRUE(Press("SkinButton0")); // in use already
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
    EXPECT_TRUE(Bottle(0).m_tickIcon->activeSelf());

    ASSERT_TRUE(Press("SkinButton1"));
    EXPECT_EQ(UserData::GetCurrentBottle(), 1);
    // Read without a Settle in between, so the ticks must already be right when the press returns.
    EXPECT_TRUE(Bottle(1).m_tickIcon->activeSelf()) << "the tick moves at once";
    EXPECT_FALSE(Bottle(0).m_tickIcon->activeSelf());

    ASSERT_TRUE(Press(UISkins::CHARACTERS_BUTTON));
    UserData::SetCurrCharacter(0);
    ASSERT_TRUE(Press("ChaSkinButton3")); // locked
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);
    ASSERT_TRUE(Press("ChaSkinButton0")); // in use
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);
    // Cell 1 of the characters: character 1 becomes current, bottle skin 0 stays.
    UserData::SetCurrentBottle(0);
    // Character 1 and bottle 1 are both owned here, so a cell that selected by number in the wrong
    // list would show up as bottle 1 in use.
    ASSERT_TRUE(Press("ChaSkinButton1"));
    EXPECT_EQ(UserData::GetCurrCharacter(), 1);
    EXPECT_EQ(UserData::GetCurrentBottle(), 0) << "a character cell never selects a bottle skin";
    EXPECT_TRUE(Character(1).m_tickIcon->activeSelf());
    EXPECT_FALSE(Character(0).m_tickIcon->activeSelf());
}

TEST_F(SkinsTest, RandomUnlockSpendsExactlyThePriceOrSaysNotEnoughGems)
{
    struct Case {
        bool bottles;
        int balance;
        bool unlocks;
    };
    constexpr int bottle = UnlockRules::UNLOCK_BOTTLE_COINS, character = UnlockRules::UNLOCK_CHARACTERS_COINS;
    for (const Case& c : {Case{true, bottle, true}, Case{true, bottle - 1, false}, Case{false, character, true},
                          Case{false, character - 1, false}}) {
        SCOPED_TRACE(std::string(c.bottles ? "bottles " : "characters ") + std::to_string(c.balance));
        ClearPlayerData();
        UserData::SetCurrCharacter(0);
        UserData::SetDiamonds(c.balance);
        Open();
        if (!c.bottles) {
            ASSERT_TRUE(Press(UISkins::CHARACTERS_BUTTON));
        }
        const std::vector<int> pool = c.bottles ? m_resources->GetLockedBottleList() : m_resources->GetLockedCharacterList();
        ASSERT_TRUE(Press(UISkins::UNLOCK_RANDOM_BUTTON));
        Settle();

        int owned = -1;
        for (int id : pool) {
            if (c.bottles ? UserData::IsBottleOwned(id) : UserData::IsCharacterOwned(id)) {
                EXPECT_EQ(owned, -1) << "one item only";
                owned = id;
            }
        }
        if (c.unlocks) {
            EXPECT_EQ(UserData::GetDiamonds(), 0);
            ASSERT_NE(owned, -1);
            EXPECT_EQ(c.bottles ? UserData::GetCurrentBottle() : UserData::GetCurrCharacter(), owned) << "put in use";
            EXPECT_FALSE(PopupShown());
            if (c.bottles) {
                EXPECT_TRUE(Bottle(owned).m_newUnlockedText->activeSelf());
                EXPECT_TRUE(Bottle(owned).m_tickIcon->activeSelf());
                EXPECT_EQ(Bottle(owned).m_icon->color(), WHITE);
            } else {
                EXPECT_TRUE(Character(owned).m_tickIcon->activeSelf());
            }
        } else {
            EXPECT_EQ(UserData::GetDiamonds(), c.balance);
            EXPECT_EQ(owned, -1);
            ASSERT_TRUE(PopupShown());
            UITextPopupMenu* popup = UITextPopupMenu::instance.Get();
            EXPECT_EQ(popup->m_popupText->text(), "Not Enough Gems!");
            EXPECT_EQ(popup->m_buttonText->text(), "GOT IT");
            EXPECT_TRUE(Press(UITextPopupMenu::GOT_IT_BUTTON));
            Settle();
            EXPECT_FALSE(PopupShown());
        }
        UIHandler::I()->HideAllMenus();
        Settle();
    }
}

TEST_F(SkinsTest, ARandomUnlockCentresTheNewCellInTheList)
{
    OwnBottles({1, 2, 3, 4, 5, 6}); // the pool is bottle skin 7 alone, in the third row
    UserData::SetDiamonds(1500);
    Open();
    const float middle = ViewMiddle(*skins->m_bottlesList);
    // A precondition for the test: cell 7 starts more than 200 units below the middle, so it can
    // end up centred only if the list has scrolled.
    ASSERT_LT(ScreenCentre(Bottle(7)).y, middle - 200.0f);
    ASSERT_TRUE(Press(UISkins::UNLOCK_RANDOM_BUTTON));
    Settle();
    EXPECT_EQ(UserData::GetCurrentBottle(), 7);
    // 1500 less the bottle price of 1000.
    EXPECT_EQ(UserData::GetDiamonds(), 500);
    EXPECT_NEAR(ScreenCentre(Bottle(7)).y, middle, 1.0f);
    EXPECT_TRUE(Bottle(7).m_newUnlockedText->activeSelf());
}

TEST_F(SkinsTest, WithNothingLeftToBuyTheButtonHidesOrDoesNothing)
{
    OwnBottles({1, 2, 3, 4, 5, 6, 7}); // left: two level rewards and the daily gifts
    UserData::SetDiamonds(5000);
    Open();
    ASSERT_TRUE(Shown(skins->m_unlockRandom.Get())) << "level rewards are still locked";
    ASSERT_TRUE(Press(UISkins::UNLOCK_RANDOM_BUTTON));
    Settle();
    // The balance would cover five bottle skins, but no priced one is left. Nothing is charged, no
    // pop-up appears and level reward 8 stays locked.
    EXPECT_EQ(UserData::GetDiamonds(), 5000);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(UserData::IsBottleOwned(8));

    // Ids 8 and 9 are the level rewards. With them owned, 10 and 11 are all that is still locked,
    // and those are the daily gifts that do not keep the button visible.
    OwnBottles({8, 9});
    ASSERT_TRUE(Press(UISkins::BOTTLES_BUTTON)); // refreshes
    EXPECT_FALSE(Shown(skins->m_unlockRandom.Get())) << "daily gifts do not count";
    EXPECT_EQ(FindButton(UISkins::UNLOCK_RANDOM_BUTTON), nullptr);
}

TEST_F(SkinsTest, APendingGrantIsOwnedSelectedAndScrolledToInTheNextFrame)
{
    // The four cases combine both kinds of item with both moments at which a grant can arrive. The
    // ids are high ones near the end of each list, so the scroll position matters.
    struct Case {
        bool bottle;
        int id;
        bool openFirst; // set while the page is open, else before opening
    };
    for (const Case& c : {Case{true, 10, true}, Case{false, 8, true}, Case{true, 11, false}, Case{false, 9, false}}) {
        SCOPED_TRACE(std::to_string(c.id) + (c.openFirst ? " while open" : " before opening"));
        ClearPlayerData();
        UserData::SetCurrCharacter(0);
        if (c.openFirst) {
            Open();
            // Start on the other tab: the grant switches to its own.
            EXPECT_TRUE(Press(c.bottle ? UISkins::CHARACTERS_BUTTON : UISkins::BOTTLES_BUTTON));
        }
        (c.bottle ? UISkins::GotoBottleSkin : UISkins::GotoCharacterSkin) = c.id;
        // With the page already open a single frame must be enough to take up the grant. Otherwise
        // opening the page does it.
        if (c.openFirst)
            Frame();
        else
            Open();
        // Both statics have to be back at -1, or the same grant would be handed out again in a
        // later frame.
        EXPECT_EQ(UISkins::GotoBottleSkin, -1);
        EXPECT_EQ(UISkins::GotoCharacterSkin, -1);
        EXPECT_EQ(BottlesShown(), c.bottle);
        if (c.bottle) {
            EXPECT_TRUE(UserData::IsBottleOwned(c.id));
            EXPECT_EQ(UserData::GetCurrentBottle(), c.id);
            EXPECT_TRUE(Bottle(c.id).m_tickIcon->activeSelf());
        } else {
            EXPECT_TRUE(UserData::IsCharacterOwned(c.id));
            EXPECT_EQ(UserData::GetCurrCharacter(), c.id);
            EXPECT_TRUE(Character(c.id).m_tickIcon->activeSelf());
        }
        // Ownership, use and tick are due at once, but scrolling may take more frames, so
        // visibility is tested after settling.
        Settle();
        EXPECT_TRUE(c.bottle ? Visible(*skins->m_bottlesList, Bottle(c.id))
                             : Visible(*skins->m_charactersList, Character(c.id)));
        UIHandler::I()->HideAllMenus();
        Settle();
    }
}

TEST_F(SkinsTest, AGrantOfAnUnknownItemIsReportedAndDropped)
{
    Open();
    // One past the last bottle id, 11; the 10 used for characters below is likewise one past the
    // last id, 9.
    UISkins::GotoBottleSkin = 12;
    Frame();
    EXPECT_EQ(UISkins::GotoBottleSkin, -1);
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
    EXPECT_FALSE(UserData::IsBottleOwned(12));
    UISkins::GotoCharacterSkin = 10;
    Frame();
    EXPECT_EQ(UISkins::GotoCharacterSkin, -1);
    EXPECT_NE(UserData::GetCurrCharacter(), 10);
    int errors = 0;
    for (const std::string& line : m_log)
        errors += line.rfind("E UISkins", 0) == 0 ? 1 : 0;
    // One error line for each of the two rejected grants; a grant that was not dropped would be
    // reported again or leave its static set.
    EXPECT_EQ(errors, 2);

    // Without the table a grant waits instead of being lost.
    m_gameManager->m_rsManager = nullptr;
    // Id 5 is valid, so it can stay pending for no other reason than the absent table. Once the
    // table is back, the next frame hands it out.
    UISkins::GotoBottleSkin = 5;
    Frame();
    EXPECT_EQ(UISkins::GotoBottleSkin, 5);
    m_gameManager->m_rsManager = m_resources;
    Frame();
    EXPECT_EQ(UserData::GetCurrentBottle(), 5);
}

TEST_F(SkinsTest, DraggingScrollsTheListWithoutPressingACell)
{
    OwnBottles({1});
    Open();
    const float before = ScreenCentre(Bottle(10)).y;
    ASSERT_FALSE(Visible(*skins->m_bottlesList, Bottle(10)));
    // Starting on owned bottle 1 makes the last check meaningful: if the drag counted as a press,
    // bottle 1 would become current in place of 0.
    Drag(ScreenCentre(Bottle(1)), ScreenCentre(Bottle(1)) + glm::vec2(0, 400)); // starts on an owned cell
    Settle();
    // The list has to follow the upward drag of 400 units by more than half of it.
    EXPECT_GT(ScreenCentre(Bottle(10)).y, before + 200.0f);
    EXPECT_TRUE(Visible(*skins->m_bottlesList, Bottle(10))) << "the last row comes into view";
    EXPECT_EQ(UserData::GetCurrentBottle(), 0) << "a drag is not a press";
}

TEST_F(SkinsTest, GotoCentresTheCellAndUnknownIdsGiveNone)
{
    Open();
    // Cell 4 is in the second row, since 4 / 3 = 1, and the call returns the cell it is scrolling
    // to.
    SkinNode* cell = skins->GotoBottle(4);
    ASSERT_EQ(cell, &Bottle(4));
    Settle();
    EXPECT_NEAR(ScreenCentre(*cell).y, ViewMiddle(*skins->m_bottlesList), 1.0f);
    // 12 is one past the last id and -1 lies below the first, so both ends of the range are
    // covered.
    EXPECT_EQ(skins->GotoBottle(12), nullptr);
    EXPECT_EQ(skins->GotoBottle(-1), nullptr);
    EXPECT_EQ(skins->GotoCharacter(42), nullptr);
    EXPECT_EQ(skins->GetChaSkinNodeByID(5), &Character(5));
}

TEST_F(SkinsTest, BackClosesThePage)
{
    Open();
    ASSERT_TRUE(Press(UISkins::BACK_BUTTON));
    // The page is disabled as soon as the button is pressed, while its object is tested after the
    // closing frames. No menu may be left as the current one.
    EXPECT_FALSE(skins->IsEnabled());
    Settle();
    EXPECT_FALSE(skins->gameObject().activeSelf());
    EXPECT_EQ(UIHandler::I()->GetCurrMenu(), nullptr);
}

} // namespace

namespace {

// Both pages on short, reference and tall phones: every control a player can reach is
// on the screen, big enough for a thumb, and clear of the others.
class SkinsLayoutTest : public ScreensTest {};

// An axis-aligned rectangle in screen units, with min at the lower left. The comparisons in
// Overlaps are strict, so rectangles that share just an edge do not overlap: one ending at x = 300
// and one starting there are apart.
struct ScreenRect {
    glm::vec2 min, max;
    bool Overlaps(const ScreenRect& o) const
    {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

ScreenRect RectOf(const Component& c)
{
    // Two opposite corners describe the rectangle fully as long as the control is not rotated.
    const auto corners = RectTransform::Cast(&c.transform())->GetWorldCorners();
    return {glm::vec2(corners[0]), glm::vec2(corners[2])};
}

TEST_F(SkinsLayoutTest, ControlsAreOnScreenThumbSizedAndApart)
{
    UISkins::GotoBottleSkin = -1;
    UISkins::GotoCharacterSkin = -1;
    ASSERT_NE(StartPages({"UIs/UISkins", "UIs/UIUnlockSkin"}), nullptr);
    for (int height : {1440, 1920, 2340}) {
        SCOPED_TRACE(height);
        Screen::SetSize(1080, height);
        for (bool unlockPopup : {false, true}) {
            UIHandler::I()->HideAllMenus();
            if (unlockPopup) {
                // Data is cleared at each height because a grant uses itself up: at level 10 the
                // first check gives character 6, the second bottle skin 8 and the third nothing,
                // so the assertion would fail at the last height.
                ClearPlayerData();
                UserData::SetCurrLevel(10);
                ASSERT_TRUE(UIHandler::I()->GetMenu<UIUnlockSkin>()->CheckSkinUnlock());
            } else {
                UIHandler::I()->GotoMenu<UISkins>();
            }
            Settle();
            std::vector<ScreenRect> controls;
            for (Button* b : FindObjectsOfType<Button>()) {
                const std::string& name = b->gameObject().name();
                // The dark panel is a backdrop behind the other controls and would overlap them.
                // The parent lookup is used without a null test, so a button found here must sit
                // under a UIPage.
                if (name == UIPage::DARK_PANEL || !b->GetComponentInParent<UIPage>()->IsEnabled())
                    continue;
                SCOPED_TRACE(name);
                const ScreenRect r = RectOf(*b);
                // The small allowance absorbs float rounding in the scaled corners. It is checked
                // before the cell test, so cells must reach this height too.
                EXPECT_GE(r.max.y - r.min.y, 140.0f - 1e-3f);
                const bool cell = name.find(UISkins::SKIN_BUTTON) != std::string::npos;
                if (cell)
                    continue; // cells scroll under their list's mask
                EXPECT_GE(r.min.x, 0.0f);
                EXPECT_LE(r.max.x, 1080.0f);
                EXPECT_GE(r.min.y, 0.0f);
                EXPECT_LE(r.max.y, static_cast<float>(height));
                // Comparing with the controls collected so far covers each pair once.
                for (const ScreenRect& o : controls)
                    EXPECT_FALSE(r.Overlaps(o));
                controls.push_back(r);
            }
            // Without a lower bound the loop would pass on a page where no controls were found.
            EXPECT_GE(controls.size(), unlockPopup ? 2u : 4u);
        }
    }
}

} // namespace

namespace {

TEST_F(SkinsTest, TheMouseWheelScrollsTheShownList)
{
    Open();
    eng::ScrollRect& list = *skins->m_bottlesList;
    const float top = list.verticalNormalizedPosition();
    eng::Input::QueueScroll(-1.0f); // towards the user: down the list
    Frames(2);
    const float down = list.verticalNormalizedPosition();
    EXPECT_LT(down, top - 0.05f);
    EXPECT_GT(down, 0.0f) << "one notch does not run to the end";
    eng::Input::QueueScroll(-50.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 0.0f) << "kept at the end";
    eng::Input::QueueScroll(50.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 1.0f) << "and back at the top";
}

} // namespace
