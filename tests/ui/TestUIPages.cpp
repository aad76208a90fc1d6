#include "PagesTestSupport.h"

#include "engine/anim/AnimatedProperties.h"
#include "ui/UIHandlerB.h"
#include "ui/UIMovHelper.h"
#include "ui/UIPzMessageBox.h"

#include <gmock/gmock.h>

using namespace eng;
using namespace pagestest;
using ::testing::ElementsAre;

namespace {

class CountingPage : public UIPage {
public:
    int enables = 0; // enable-time refreshes
    int backs = 0;
    std::vector<std::string> clicks;
    void OnEnable() override { ++enables; }
    void OnBackButtonDown() override
    {
        UIPage::OnBackButtonDown();
        ++backs;
    }
    void OnButtonClicked(Button& b) override
    {
        UIPage::OnButtonClicked(b);
        clicks.push_back(b.gameObject().name());
    }
};
// Pages are looked up by their exact class, so four different types are needed although they add
// nothing.
class HomePage : public CountingPage {};
class ShopPage : public CountingPage {};
class SettingsPage : public CountingPage {};
class PopupPage : public CountingPage {};

// An offset from the screen centre shared by the pages of the main fixture. Their buttons lie on
// top of each other, so one tap there shows which page takes touches.
const glm::vec2 BUTTON_POS(0, -300);

class PageStackTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        m_manager = MakeManagerObject();
        home = Build<HomePage>("Home", false);
        shop = Build<ShopPage>("Shop", false);
        settings = Build<SettingsPage>("Settings", false);
        popup = Build<PopupPage>("Popup", true);
        // Activated last, because the manager gathers its pages from its children when it starts.
        // The build order fixes the indices: home 0, shop 1, settings 2, popup 3.
        m_manager->SetActive(true);
        handler = UIHandler::I();
        Frame();
    }

    // The page component is added after the buttons because it collects them when it is created. A
    // dark panel is what makes the page modal; it is made before the button, so the button is
    // drawn above it.
    template <class P> P* Build(const std::string& name, bool modal)
    {
        RectTransform* root = MakePageRoot(name, &m_manager->transform());
        if (modal)
            MakeDarkPanel(*root);
        MakeButton(name + "Button", *root, BUTTON_POS, {300, 150});
        return root->gameObject().AddComponent<P>();
    }

    // Copies the references to plain pointers for the matchers, bottom page first, so the current
    // page is the last element.
    std::vector<UIPage*> Stack() const
    {
        std::vector<UIPage*> out;
        for (const auto& r : handler->m_menuStack)
            out.push_back(r.Get());
        return out;
    }

    GameObject* m_manager = nullptr;
    UIHandler* handler = nullptr;
    HomePage* home = nullptr;
    ShopPage* shop = nullptr;
    SettingsPage* settings = nullptr;
    PopupPage* popup = nullptr;
};

TEST_F(PageStackTest, PagesStartHiddenAndTheManagerKnowsThemInChildOrder)
{
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->m_menus.size(), 4u);
    EXPECT_EQ(handler->GetMenu<ShopPage>(), shop);
    EXPECT_EQ(shop->GetIndex(), 1);
    // The four pages derive from UIPage, yet asking for the base class finds none of them.
    EXPECT_EQ(handler->GetMenu(typeid(UIPage)), nullptr) << "classes match exactly";
    for (UIPage* p : {static_cast<UIPage*>(home), static_cast<UIPage*>(shop), static_cast<UIPage*>(popup)}) {
        EXPECT_FALSE(p->gameObject().activeSelf());
        EXPECT_FALSE(p->IsEnabled());
    }
    EXPECT_TRUE(handler->IsMenuNotShowing(typeid(HomePage)));
    // A class that is not held counts as not showing and causes no failure.
    EXPECT_FALSE(handler->IsMenuShowing(typeid(UIPzMessageBox))) << "a class the manager does not hold";
}

TEST_F(PageStackTest, GotoStacksPagesAndPopReturnsToThePageBelow)
{
    handler->GotoMenu<HomePage>();
    Frames(30);
    handler->GotoMenu<ShopPage>();
    EXPECT_THAT(Stack(), ElementsAre(home, shop));
    EXPECT_FALSE(home->IsEnabled());
    EXPECT_TRUE(home->gameObject().activeSelf()) << "the page below fades out first";
    EXPECT_TRUE(shop->IsEnabled());
    EXPECT_GT(shop->GetSortingOrder(), home->GetSortingOrder());
    EXPECT_TRUE(handler->IsCurrMenu(typeid(ShopPage)));

    handler->PopMenu();
    EXPECT_THAT(Stack(), ElementsAre(home));
    EXPECT_TRUE(home->IsEnabled());
    EXPECT_FALSE(shop->IsEnabled());
    // Home had the lower order when it was left, so coming back must give it a new one. Otherwise
    // the shop, still fading out, would cover it.
    EXPECT_GT(home->GetSortingOrder(), shop->GetSortingOrder()) << "the page returned to comes on top again";

    // The page already on top runs its refresh again and stays in the stack once.
    Frames(30);
    const int before = home->enables;
    handler->GotoMenu<HomePage>();
    EXPECT_EQ(home->enables, before + 1);
    EXPECT_THAT(Stack(), ElementsAre(home));

    // Replacing the last page: popping goes below the replaced one.
    handler->GotoMenu<ShopPage>();
    // The second argument replaces the top entry: home, shop becomes home, settings, so the next
    // pop leads to home and not to the shop.
    handler->GotoMenu<SettingsPage>(false, true);
    EXPECT_THAT(Stack(), ElementsAre(home, settings));
    handler->PopMenu();
    EXPECT_EQ(handler->GetCurrMenu(), home);

    // The first argument empties the stack before the page is put on it, which leaves settings
    // alone there.
    handler->GotoMenu<SettingsPage>(true);
    EXPECT_THAT(Stack(), ElementsAre(settings));
    EXPECT_EQ(handler->GetUIPage<SettingsPage>(), settings);
    EXPECT_EQ(handler->GetUIPage<HomePage>(), nullptr);

    // Unknown classes and an empty stack do nothing.
    handler->GotoMenu(typeid(UIPzMessageBox));
    EXPECT_THAT(Stack(), ElementsAre(settings));
    handler->ClearMenuStack();
    // Popping an empty stack must do nothing, and the page enabled before the clear stays enabled.
    handler->PopMenu();
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(settings->IsEnabled()) << "clearing the stack leaves the pages alone";
}

TEST_F(PageStackTest, GotoPageAndGotoIndexAndHideAll)
{
    handler->GotoMenu<HomePage>();
    handler->GotoMenu(shop, false);
    EXPECT_THAT(Stack(), ElementsAre(home, shop));
    EXPECT_FALSE(home->IsEnabled());
    // The clear flag is set here too, so the missing page has to be noticed before the stack is
    // emptied.
    handler->GotoMenu(nullptr, true);
    EXPECT_THAT(Stack(), ElementsAre(home, shop)) << "no page, nothing happens";

    // 6 % 4 = 2, which is the settings page. Going by index hides the others first and does not
    // put the page on the stack.
    handler->GotoMenu(6); // modulo the four pages
    EXPECT_TRUE(Stack().empty()) << "HideAllMenus empties the stack";
    EXPECT_TRUE(settings->IsEnabled());
    EXPECT_FALSE(home->gameObject().activeSelf()) << "the others are hidden at once";
    EXPECT_TRUE(handler->IsMenuEnabled(typeid(SettingsPage)));

    handler->HideAllMenus();
    EXPECT_FALSE(settings->gameObject().activeSelf());
    EXPECT_TRUE(handler->ActivedMenus().empty());
}

TEST_F(PageStackTest, DisabledPageFadesAndSwitchesOffBelowOnePercent)
{
    handler->GotoMenu<HomePage>();
    Frame();
    // After one frame the factor is on its way but still below the 0.9 that the back key needs;
    // the canvas group's alpha is the same number.
    const float first = home->TransitionFactor();
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.9f);
    EXPECT_FLOAT_EQ(home->m_canvasGroup->alpha(), first);
    Frames(60);
    EXPECT_GT(home->TransitionFactor(), 0.99f);

    home->Enable(false);
    float last = home->TransitionFactor();
    int frames = 0;
    // The limit of 200 frames ends the loop if the page never switches off. `last` holds the
    // factor from before the final frame, so the two checks below place the switch-off exactly at
    // the step that crosses 0.01.
    while (home->gameObject().activeSelf() && frames < 200) {
        last = home->TransitionFactor();
        Frame();
        ++frames;
    }
    EXPECT_GT(frames, 5) << "it stays visible while fading";
    EXPECT_GE(last, 0.01f);
    EXPECT_LT(home->TransitionFactor(), 0.01f);

    // A paused game (time scale 0) has no smoothing time: the factor lands at once.
    Time::timeScale = 0.0f;
    home->Enable(true);
    Frame();
    EXPECT_FLOAT_EQ(home->TransitionFactor(), 1.0f);
    home->Enable(false);
    Frame();
    EXPECT_FALSE(home->gameObject().activeSelf());
    Time::timeScale = 1.0f;
}

TEST_F(PageStackTest, BackKeyGoesToTheTopPageOnceNearlyShown)
{
    handler->GotoMenu<HomePage>();
    Frame();
    ASSERT_LE(home->TransitionFactor(), 0.9f);
    BackKey();
    EXPECT_EQ(home->backs, 0) << "ignored early in the fade-in";

    Frames(60);
    BackKey();
    EXPECT_EQ(home->backs, 1);

    // One press, one page: the topmost that takes touches; a page that takes no
    // touches never gets it, even on top.
    popup->Enable(true);
    shop->m_dontUseRaycaster = true;
    shop->Enable(true);
    Frames(60);
    BackKey();
    EXPECT_EQ(home->backs, 1) << "the page under the pop-up";
    EXPECT_EQ(popup->backs, 1);
    EXPECT_EQ(shop->backs, 0);
    EXPECT_EQ(settings->backs, 0) << "a hidden page";

    // The top page still fading in holds the key back from the pages under it.
    popup->Enable(false);
    settings->Enable(true);
    Frame();
    BackKey();
    EXPECT_EQ(settings->backs, 0);
    EXPECT_EQ(home->backs, 1);
}

TEST_F(PageStackTest, ModalPopupTurnsThePageBelowOffForTouchesUntilItCloses)
{
    MakeEventSystem();
    const glm::vec2 button = CENTRE + BUTTON_POS;
    handler->GotoMenu<HomePage>();
    Frames(30);
    Tap(button);
    EXPECT_THAT(home->clicks, ElementsAre("HomeButton"));
    EXPECT_FALSE(handler->HaveModalNode());

    popup->Enable(true); // directly, as pop-ups are opened: not in the stack
    EXPECT_TRUE(popup->IsModalUI());
    EXPECT_FALSE(home->IsModalUI());
    EXPECT_TRUE(handler->HaveModalNode());
    EXPECT_EQ(handler->ActivedMenus().front().Get(), popup);
    EXPECT_EQ(handler->m_lasMenu.Get(), popup);
    // The raycasters switch in the same call, with no frame in between, so no touch can slip
    // through to the page below.
    EXPECT_FALSE(home->m_raycaster->enabled());
    EXPECT_TRUE(popup->m_raycaster->enabled());
    Frames(30);
    // A spot with nothing but the dark panel. The panel is itself a button of the pop-up, so it
    // catches the tap and reports its own name.
    Tap(CENTRE + glm::vec2(0, 400));
    Tap(button);
    EXPECT_THAT(home->clicks, ElementsAre("HomeButton")) << "the page below gets nothing";
    EXPECT_THAT(popup->clicks, ElementsAre("DarkPanel", "PopupButton"));

    popup->Enable(false);
    EXPECT_TRUE(home->m_raycaster->enabled());
    EXPECT_FALSE(handler->HaveModalNode());
    // Tapped without running a frame, while the pop-up is still fully drawn over the button.
    Tap(button);
    EXPECT_THAT(home->clicks, ElementsAre("HomeButton", "HomeButton")) << "the fading pop-up lets touches through";
    EXPECT_EQ(popup->clicks.size(), 2u);
}

TEST_F(PageStackTest, SortingOrdersReservedOrFixedAreKeptAndTheCounterStaysBelowTheReservedOrder)
{
    // This page already has the reserved order, and enabling it must not draw a new number from
    // the counter.
    settings->SetSortingOrder(UIPage::TOP_SORTING_ORDER);
    handler->GotoMenu<SettingsPage>();
    EXPECT_EQ(settings->GetSortingOrder(), 32767);
    shop->m_dontChangeOrder = true;
    shop->SetSortingOrder(7);
    handler->GotoMenu<ShopPage>();
    EXPECT_EQ(shop->GetSortingOrder(), 7);

    handler->GotoMenu<HomePage>();
    popup->Enable(true);
    const int homeOrder = home->GetSortingOrder();
    EXPECT_GT(popup->GetSortingOrder(), homeOrder);

    // Near the reserved order the pages are renumbered in their current order.
    handler->SetSortingOrder(32765);
    home->Enable(true);
    EXPECT_LT(home->GetSortingOrder(), 32767);
    EXPECT_GT(home->GetSortingOrder(), popup->GetSortingOrder());
    EXPECT_EQ(settings->GetSortingOrder(), 32767);
    EXPECT_EQ(shop->GetSortingOrder(), 7);
    // Going to the shop disabled settings, and going to home disabled the shop, which leaves home
    // and the pop-up.
    ASSERT_EQ(handler->ActivedMenus().size(), 2u);
    EXPECT_EQ(handler->ActivedMenus()[0].Get(), home);
    EXPECT_EQ(handler->ActivedMenus()[1].Get(), popup);
}

TEST_F(PageStackTest, ASecondManagerRemovesItself)
{
    GameObject* second = MakeManagerObject();
    RectTransform* root = MakePageRoot("Other", &second->transform());
    // The second manager holds a HomePage as well, so a lookup by class would show if its pages
    // had been mixed in with the first manager's.
    root->gameObject().AddComponent<HomePage>();
    second->SetActive(true);
    Frame();
    EXPECT_EQ(UIHandler::I(), handler);
    EXPECT_EQ(FindObjectsOfType<UIHandler>().size(), 1u);
    EXPECT_EQ(handler->GetMenu<HomePage>(), home);
}

TEST_F(PagesTest, ButtonsCallOnlyTheirPageAndPagesWorkWithoutAManager)
{
    MakeEventSystem();
    RectTransform* root = MakePageRoot("Solo", nullptr);
    Button* buy = MakeButton("BuyButton", *root, {0, 0}, {300, 150});
    int stale = 0;
    buy->onClick().AddListener([&stale] { ++stale; });
    // Hidden before the page component is added, to show that the collection does not skip
    // inactive objects.
    MakeButton("Hidden", *root, {0, 400}, {100, 100})->gameObject().SetActive(false);
    auto* page = root->gameObject().AddComponent<HomePage>();
    EXPECT_EQ(page->m_buttons.size(), 2u) << "inactive buttons are collected too";
    // The page replaces the click listeners when it is created. Code that wants its own listener
    // on a page's button has to add it later.
    EXPECT_EQ(buy->onClick().listenerCount(), 1u);

    page->Enable(true);
    Frames(30);
    Tap(CENTRE);
    EXPECT_THAT(page->clicks, ElementsAre("BuyButton"));
    EXPECT_EQ(stale, 0) << "listeners set before the page was created are replaced";
    EXPECT_TRUE(UIPage::IsName(*buy, "BuyButton"));
    EXPECT_FALSE(UIPage::IsName(*buy, "buybutton"));
}

TEST_F(PageStackTest, APageInactiveInItsDataOpensOnFirstUse)
{
    // Inactive pages are not created with the manager; the first Enable creates them.
    RectTransform* root = MakePageRoot("Late", &m_manager->transform());
    root->gameObject().SetActive(false);
    auto* late = root->gameObject().AddComponent<HomePage>();
    late->Enable(true);
    Frames(30);
    EXPECT_TRUE(late->gameObject().activeSelf());
    EXPECT_TRUE(late->IsEnabled());
    EXPECT_GT(late->TransitionFactor(), 0.9f);
}

TEST_F(PagesTest, SlidingElementsComeInFromTheirMarkerAndLeaveWithThePage)
{
    RectTransform* root = MakePageRoot("Page", nullptr);
    RectTransform* panel = MakeRect("Panel", *root, {0, 100}, {600, 400});
    // The marker has to be in place before the helper is added, because it defines the hidden
    // position: its offset of -1000 from the panel's 100 gives -900.
    MakeRect(UIMovHelper::MARKER_OUT, *panel, {0, -1000}, {10, 10});
    auto* mov = panel->gameObject().AddComponent<UIMovHelper>();
    auto* page = root->gameObject().AddComponent<HomePage>();
    ASSERT_EQ(page->m_moveUIs.size(), 1u);
    EXPECT_FLOAT_EQ(mov->m_vOrgHidePosition.y - mov->m_vOrgPosition.y, -1000.0f);

    page->Enable(true);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, -900.0f) << "enabling jumps to the hidden place";
    EXPECT_TRUE(mov->IsShowing());
    Frames(120);
    EXPECT_NEAR(panel->anchoredPosition().y, 100.0f, 0.5f);

    page->Enable(false);
    Frames(5);
    // Five frames are enough to see it move from about 100 to under 90, while the page's object is
    // still active.
    EXPECT_LT(panel->anchoredPosition().y, 90.0f) << "it slides out while the page fades";

    mov->SetDir({1, 0.5f, 1});
    mov->Reset();
    // The factor multiplies the hidden position itself, -900 * 0.5 = -450, and not the distance
    // travelled, which would give 100 - 500 = -400.
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, -450.0f) << "the direction factor scales the hidden position";
}

} // namespace

namespace {

TEST_F(PagesTest, AlphaCurvesFadeCanvasGroupsAndGraphics)
{
    const FloatPropertySetter setter = AnimatedProperties::Find("alpha");
    ASSERT_NE(setter, nullptr);
    RectTransform* root = MakePageRoot("Canvas", nullptr);
    Image* image = MakeImage("Glow", *root, {0, 0}, {10, 10});
    // One setter serves both kinds of object: on the root it changes the canvas group's alpha, on
    // the image the alpha of its colour.
    setter(root->gameObject(), 0.25f);
    setter(image->gameObject(), 0.5f);
    EXPECT_FLOAT_EQ(root->gameObject().GetComponent<CanvasGroup>()->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
}

} // namespace

namespace {

TEST_F(PagesTest, TheSimpleManagerKeepsItsStackWhenHidingAndOnlyEnablesOnPop)
{
    GameObject* go = GameObject::Create("UIHandlerB");
    // Kept inactive while the pages are added, so that they are there when the manager starts and
    // collects its children.
    go->SetActive(false);
    auto* b = go->AddComponent<UIHandlerB>();
    auto* first = MakePageRoot("First", &go->transform())->gameObject().AddComponent<HomePage>();
    auto* second = MakePageRoot("Second", &go->transform())->gameObject().AddComponent<ShopPage>();
    go->SetActive(true);
    Frame();
    ASSERT_EQ(b->m_menus.size(), 2u) << "collected from its children before the first frame";
    EXPECT_EQ(second->GetIndex(), 1);

    // The counter is static and may hold a value from earlier use, so it is set to a known start.
    // The two pages then get 41 and 42.
    UIHandlerB::SetSortingOrder(40);
    b->GotoMenu(typeid(HomePage));
    b->GotoMenu(typeid(ShopPage));
    EXPECT_EQ(second->GetSortingOrder(), 42);
    EXPECT_TRUE(b->IsCurrMenu(typeid(ShopPage)));
    b->HideAllMenus();
    EXPECT_FALSE(first->gameObject().activeSelf());
    // The other manager empties its stack when hiding. Here the stack survives, so the pop below
    // can still find its way back to the first page.
    EXPECT_EQ(b->m_menuStack.size(), 2u) << "hiding keeps the stack";

    b->PopMenu();
    EXPECT_TRUE(first->IsEnabled());
    // Still the 41 from its first opening; a newly drawn number would be above the second page's
    // 42.
    EXPECT_EQ(first->GetSortingOrder(), 41) << "no re-ordering on pop";
    EXPECT_EQ(b->GetCurrMenu(), first);
}

} // namespace
