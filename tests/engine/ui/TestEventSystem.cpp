/*
 * Sends pointer input to the event system frame by frame and checks which object wins a press,
 * when its click goes out and what the queries report in between. Hits come from raycaster modules
 * and are ranked; one test calls the comparer directly, others stack canvases and modules and look
 * at who was clicked. Small components act as observers: one records the queries during its own
 * Update, one counts clicks and one reports a fixed target.
 */
#include "UITestSupport.h"

#include "engine/core/Reflect.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace eng;
using namespace uitest;

namespace {

// Centre of a 1080 by 1920 screen. At that size the canvas scale is 1, so button offsets in canvas
// units can be added to it directly as pixels.
const glm::vec2 CENTRE(540, 960);

// Answers the event system's queries from its own Update, which runs before the
// EventSystem's (it is created first).
class Probe : public Behaviour {
public:
    bool over = false;
    bool pressOver = false;
    GameObject* selected = nullptr;
    // Stays -1 until Update has run with a counter attached, so that state can't be mistaken for a
    // count of 0.
    int clicksSeen = -1;
    const int* clicks = nullptr;
    void Update() override
    {
        // Used without a null check, so an event system must exist before the first frame runs
        // with a Probe in the scene.
        EventSystem* es = EventSystem::current();
        over = es->IsPointerOverGameObject();
        pressOver = es->PressBeganOverGameObject();
        selected = es->currentSelectedGameObject();
        // Copied, because the counter itself can still go up later in the same frame.
        clicksSeen = clicks ? *clicks : -1;
    }
};

class ClickCounter : public Behaviour, public IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

// A module that reports one object at every point, ranked as told.
class FixedRaycaster : public BaseRaycaster {
public:
    Ref<GameObject> target;
    // The lowest possible rank, so an unchanged module loses to a canvas, whose priority is its
    // sorting order.
    int priority = INT_MIN;
    int calls = 0;
    void Raycast(PointerEventData&, std::vector<RaycastResult>& results) override
    {
        ++calls;
        RaycastResult r;
        r.gameObject = target;
        r.module = this;
        // The position in the shared list at the time of the hit, which the comparer uses as its
        // last tie-breaker.
        r.index = static_cast<int>(results.size());
        results.push_back(r);
    }
    EventCamera* eventCamera() const override { return nullptr; }
    int sortOrderPriority() const override { return priority; }
};

TEST_F(UITest, PressGoesToTheTopButtonBySortingOrderThenDepth)
{
    int low = 0, high = 0, under = 0, over = 0;
    Canvas* back = MakeCanvas("Back", 0);
    Canvas* front = MakeCanvas("Front", 5);
    MakeButton("Low", back->transform(), {0, 0}, {200, 200}, &low);
    MakeButton("High", front->transform(), {0, 0}, {200, 200}, &high);
    MakeEventSystem();

    Tap(CENTRE);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    // Front drops to -1 and Back stays at 0, so the same tap now belongs to the other button.
    front->SetSortingOrder(-1);
    Tap(CENTRE);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 1);

    // On one canvas the later sibling is drawn on top and takes the press.
    back->SetSortingOrder(-10);
    front->SetSortingOrder(10);
    // Order 20 lies above both older canvases (-10 and 10), so their buttons can't take the taps
    // that follow.
    Canvas* shared = MakeCanvas("Shared", 20);
    MakeButton("Under", shared->transform(), {0, 0}, {300, 300}, &under);
    Button* top = MakeButton("Over", shared->transform(), {0, 0}, {100, 100}, &over);
    Tap(CENTRE);
    EXPECT_EQ(over, 1);
    // 120 pixels to the right is beyond the small button's half width of 50 but within the large
    // one's 150.
    Tap(CENTRE + glm::vec2(120, 0));
    EXPECT_EQ(under, 1) << "outside the small button the one below is hit";
    top->transform().SetAsFirstSibling();
    Tap(CENTRE);
    EXPECT_EQ(under, 2) << "reordering siblings changes the drawing order";
    EXPECT_EQ(over, 1);
}

TEST_F(UITest, ClickNeedsPressAndReleaseOnTheSameButton)
{
    int a = 0, b = 0;
    Canvas* canvas = MakeCanvas("Canvas");
    Button* buttonA = MakeButton("A", canvas->transform(), {-300, 0}, {200, 200}, &a);
    MakeButton("B", canvas->transform(), {300, 0}, {200, 200}, &b);
    // The label stretches over the whole of button A and is drawn above it, so a press at pa meets
    // the text first and has to be passed up to the button.
    auto* label = MakeRect("Label", buttonA->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                      ->gameObject().AddComponent<Text>();
    (void)label;
    MakeEventSystem();
    const glm::vec2 pa = CENTRE + glm::vec2(-300, 0);
    const glm::vec2 pb = CENTRE + glm::vec2(300, 0);

    Pointer(PointerPhase::Down, pa);
    Frame();
    Pointer(PointerPhase::Up, pb);
    Frame();
    EXPECT_EQ(a + b, 0) << "pressed on A, released on B";

    // 500 above the centre is clear of both buttons, which reach only 100 up and down.
    Pointer(PointerPhase::Down, CENTRE + glm::vec2(0, 500));
    Frame();
    Pointer(PointerPhase::Up, pa);
    Frame();
    EXPECT_EQ(a, 0) << "released on A without pressing it";

    Pointer(PointerPhase::Down, pa);
    Frame();
    Pointer(PointerPhase::Move, pb);
    Frame();
    // The way back and the release share one frame. The press on A has to survive the frame spent
    // over B for this to count as a click.
    Pointer(PointerPhase::Move, pa);
    Pointer(PointerPhase::Up, pa);
    Frame();
    EXPECT_EQ(a, 1) << "left and came back before the release";

    Tap(pa);
    EXPECT_EQ(a, 2) << "press and release in one frame; the label routes to its button";
    buttonA->SetInteractable(false);
    Tap(pa);
    EXPECT_EQ(a, 2) << "not interactable";
}

TEST_F(UITest, CanvasGroupThatDoesNotBlockLetsPressesThrough)
{
    int below = 0, page = 0;
    Canvas* home = MakeCanvas("Home", 0);
    Canvas* popup = MakeCanvas("Popup", 1);
    MakeButton("HomeButton", home->transform(), {0, 0}, {200, 200}, &below);
    MakeButton("PopupButton", popup->transform(), {0, 0}, {200, 200}, &page);
    auto* group = popup->gameObject().AddComponent<CanvasGroup>();
    EventSystem* es = MakeEventSystem();

    Tap(CENTRE);
    EXPECT_EQ(page, 1);
    // The popup still has the higher sorting order, so only the group can be the reason that the
    // next tap reaches the home button.
    group->SetBlocksRaycasts(false);
    Tap(CENTRE);
    EXPECT_EQ(page, 1) << "the page no longer takes presses";
    EXPECT_EQ(below, 1) << "the page below gets them";

    // Now neither canvas blocks, so the tap hits nothing: the counts stay at 1 + 1 and the pointer
    // is over no object.
    home->gameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    Tap(CENTRE);
    EXPECT_EQ(below + page, 2);
    EXPECT_FALSE(es->IsPointerOverGameObject());

    // Not interactable but blocking: the press lands on the page and clicks nothing.
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    Tap(CENTRE);
    EXPECT_EQ(page, 1);
    EXPECT_TRUE(es->IsPointerOverGameObject());
}

// The probe's readings fix the order within a frame: the hit test, press and selection are done
// before the probe's Update, and the click follows from the event system's own Update.
TEST_F(UITest, QueriesSeeThisFramesPressBeforeClicksAreSent)
{
    auto* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    int clicks = 0;
    probe->clicks = &clicks;
    Canvas* canvas = MakeCanvas("Canvas");
    Button* button = MakeButton("Button", canvas->transform(), {0, 0}, {200, 200}, &clicks);
    Image* backdrop = MakeImage("Decor", canvas->transform(), {0, 400}, {200, 200});
    EventSystem* es = MakeEventSystem();

    Frame();
    EXPECT_FALSE(probe->over) << "no pointer has been seen yet";

    Tap(CENTRE);
    EXPECT_TRUE(probe->over);
    EXPECT_TRUE(probe->pressOver);
    EXPECT_EQ(probe->selected, &button->gameObject()) << "the press selected the button before its click";
    EXPECT_EQ(probe->clicksSeen, 0) << "clicks are sent from the EventSystem's Update";
    EXPECT_EQ(clicks, 1);

    // A frame without input separates lasting state from momentary state: hover and selection
    // remain, while the press flag holds only for the frame in which a press began.
    Frame();
    EXPECT_TRUE(probe->over) << "the pointer stays where it was";
    EXPECT_FALSE(probe->pressOver) << "no press began this frame";
    EXPECT_EQ(probe->selected, &button->gameObject());

    // The decor image spans 300 to 500 above the centre, clear of the button. It is a graphic but
    // nothing selectable, so it counts as hit and still clears the selection.
    Tap(CENTRE + glm::vec2(0, 400));
    EXPECT_TRUE(probe->over) << "any graphic counts";
    EXPECT_EQ(probe->selected, nullptr) << "a press elsewhere clears the selection";

    backdrop->SetRaycastTarget(false);
    Tap(CENTRE + glm::vec2(0, 400));
    EXPECT_FALSE(probe->over);
    EXPECT_FALSE(probe->pressOver);

    Tap({-50, -50});
    EXPECT_FALSE(es->IsPointerOverGameObject()) << "off screen";
}

TEST_F(UITest, CustomRaycasterModulesTakePartByPriority)
{
    int button = 0;
    Canvas* canvas = MakeCanvas("Canvas", 3);
    MakeButton("Button", canvas->transform(), {0, 0}, {200, 200}, &button);
    GameObject* world = GameObject::Create("WorldThing");
    auto* counter = world->AddComponent<ClickCounter>();
    auto* module = GameObject::Create("Module")->AddComponent<FixedRaycaster>();
    module->target = world;
    EventSystem* es = MakeEventSystem();

    Tap(CENTRE);
    EXPECT_EQ(button, 1) << "the canvas (priority = its sorting order 3) outranks a module without priority";
    EXPECT_EQ(counter->clicks, 0);
    EXPECT_GT(module->calls, 0);

    // 4 beats the canvas's 3, so the fixed target now wins at the same point.
    module->priority = 4;
    Tap(CENTRE);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(button, 1);

    PointerEventData data;
    data.position = CENTRE;
    std::vector<RaycastResult> results;
    // The full list keeps the losing hits too, in ranked order: the module's target first, then
    // the button, which has depth 0 as the first graphic drawn on its canvas.
    es->RaycastAll(data, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].gameObject.Get(), world);
    EXPECT_EQ(results[1].module.Get(), canvas->GetComponent<GraphicRaycaster>());
    EXPECT_EQ(results[1].depth, 0);

    module->SetEnabled(false);
    // Read before the tap, so that any call to the disabled module would show as a difference.
    const int calls = module->calls;
    Tap(CENTRE);
    EXPECT_EQ(module->calls, calls) << "disabled modules are not asked";
    EXPECT_EQ(button, 2);
}

// A negative result puts a before b and a positive one b before a. Settings carry over from step
// to step, so a difference is levelled again before a lower-ranking criterion is tested; changing
// the order of the lines changes what is compared.
TEST_F(UITest, ComparerRanksCamerasPrioritiesDepthDistanceIndex)
{
    auto* m1 = GameObject::Create("M1")->AddComponent<FixedRaycaster>();
    auto* m2 = GameObject::Create("M2")->AddComponent<FixedRaycaster>();
    RaycastResult a, b;
    a.module = m1;
    b.module = m2;
    m1->priority = 1;
    m2->priority = 2;
    EXPECT_GT(EventSystem::RaycastComparer(a, b), 0) << "higher module priority first";
    // Both priorities are now 1, which leaves the decision to the sorting order.
    m2->priority = 1;
    a.sortingOrder = 5;
    EXPECT_LT(EventSystem::RaycastComparer(a, b), 0) << "higher sorting order first";
    a.sortingOrder = 0;
    a.depth = 9;
    EXPECT_EQ(EventSystem::RaycastComparer(a, b), 0) << "depth is not compared across modules with different roots";
    a.distance = 1.0f;
    b.distance = 2.0f;
    EXPECT_LT(EventSystem::RaycastComparer(a, b), 0);
    // With one shared module, depth counts: 9 against 3 puts a first.
    b.module = m1;
    b.depth = 3;
    EXPECT_LT(EventSystem::RaycastComparer(a, b), 0) << "same module: greater depth first";
    // Depth (9) and distance (1) are now equal, so only the indices 2 and 1 are left and b comes
    // first.
    b.depth = 9;
    b.distance = 1.0f;
    a.index = 2;
    b.index = 1;
    EXPECT_GT(EventSystem::RaycastComparer(a, b), 0) << "then list order";
}

TEST_F(UITest, ClickHandlersMayDestroyOrHideTheirPage)
{
    Canvas* canvas = MakeCanvas("Page");
    Button* close = MakeButton("Close", canvas->transform(), {0, 0}, {200, 200}, nullptr);
    int second = 0;
    // The page is destroyed in the middle of its own click, so the listener list has to last until
    // the second listener has run.
    close->onClick().AddListener([canvas] { Destroy(&canvas->gameObject()); });
    close->onClick().AddListener([&second] { ++second; });
    MakeEventSystem();
    Tap(CENTRE);
    EXPECT_EQ(second, 1) << "listeners added before the click all run";
    Frame();
    EXPECT_EQ(FindGameObject("Page"), nullptr);
    // Nothing is expected of this tap except that the event system copes with its last pressed and
    // selected button being gone.
    Tap(CENTRE);

    Canvas* again = MakeCanvas("Again");
    Button* hide = MakeButton("Hide", again->transform(), {0, 0}, {200, 200}, nullptr);
    const auto id = hide->onClick().AddListener([again] { again->gameObject().SetActive(false); });
    Tap(CENTRE);
    EXPECT_FALSE(again->gameObject().activeSelf());
    EXPECT_TRUE(hide->onClick().RemoveListener(id));
    // Zero also shows that MakeButton adds no listener of its own when it is given no counter.
    EXPECT_EQ(hide->onClick().listenerCount(), 0u);
}

TEST_F(UITest, ToggleFlipsOnClick)
{
    Canvas* canvas = MakeCanvas("Canvas");
    Image* box = MakeImage("Sound", canvas->transform(), {0, 0}, {200, 200});
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    Image* check = MakeImage("Check", box->transform(), {0, 0}, {100, 100});
    toggle->SetGraphic(check);
    std::vector<bool> changes;
    toggle->onValueChanged().AddListener([&changes](bool on) { changes.push_back(on); });
    MakeEventSystem();
    EXPECT_TRUE(toggle->isOn());
    Tap(CENTRE);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(check->tint().a, 0.0f) << "the check mark hides";
    Tap(CENTRE);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    // The toggle is on after two taps, so this is a real change of value that must not reach the
    // listener.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(UITest, ButtonTintShowsPressAndHover)
{
    Canvas* canvas = MakeCanvas("Canvas");
    Button* button = MakeButton("Button", canvas->transform(), {0, 0}, {200, 200}, nullptr);
    ColorBlock colors;
    // Without a fade the tint jumps to its target, so it can be compared exactly after a fixed
    // number of frames.
    colors.fadeDuration = 0.0f;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->SetColors(colors);
    MakeEventSystem();
    Image* image = button->GetComponent<Image>();
    Pointer(PointerPhase::Down, CENTRE);
    Frames(2);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(image->tint(), colors.pressedColor);
    Pointer(PointerPhase::Up, CENTRE);
    Frames(2);
    // The pointer still rests on the button after the release, so it falls back to the hover state
    // and not to normal.
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Highlighted);
    // The pointer has not moved, so this also shows that the disabled colour takes precedence over
    // hover.
    button->SetInteractable(false);
    Frame();
    EXPECT_EQ(image->tint(), colors.disabledColor);
}

} // namespace

ENG_REGISTER_COMPONENT(Probe)
ENG_REGISTER_COMPONENT(ClickCounter)
ENG_REGISTER_COMPONENT(FixedRaycaster)
