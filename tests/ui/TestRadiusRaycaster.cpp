/*
 * Tests which button gets a touch when touch areas are larger than the drawn buttons and may
 * overlap. Buttons report their name on a click, so a case comes down to a tap at an offset from
 * the screen centre and the name expected back. The cases build up from one button's margin to the
 * choice between neighbours, then priorities, and finally several canvases with and without the
 * shared handler. Offsets are picked a few pixels to either side of a limit, so moving a button or
 * changing a margin means working the numbers out again.
 */
#include "PagesTestSupport.h"

#include "engine/ui/GraphicRegistry.h"
#include "ui/RadiusRaycastHandler.h"
#include "ui/RadiusTouchUI.h"

#include <gmock/gmock.h>

using namespace eng;
using namespace pagestest;

namespace {

// A canvas with a radius raycaster and buttons that count their clicks by name.
class RadiusTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        MakeEventSystem();
    }

    // The sorting order decides between canvases when the touch is inside buttons on both, so
    // tests with two canvases pass different values.
    static Canvas* MakeRadiusCanvas(const std::string& name, int sortingOrder)
    {
        RectTransform* rt = RectTransform::Create(name);
        auto* canvas = rt->gameObject().AddComponent<Canvas>();
        rt->gameObject().AddComponent<CanvasScaler>();
        rt->gameObject().AddComponent<RadiusRaycaster>();
        canvas->SetSortingOrder(sortingOrder);
        return canvas;
    }

    Button* Counted(const std::string& name, Canvas& canvas, glm::vec2 position, glm::vec2 size, bool tuned,
                    RadiusTouchUI::Priority priority = RadiusTouchUI::Priority::Normal)
    {
        Button* b = MakeButton(name, canvas.transform(), position, size);
        // An untuned button has no RadiusTouchUI and so no margin of its own; it is hit inside its
        // rectangle unless the raycaster supplies global margins.
        if (tuned)
            b->gameObject().AddComponent<RadiusTouchUI>()->m_priority = priority;
        // The name is captured by value because the parameter is gone by the time of the click;
        // `this` stays valid since the fixture outlives the taps.
        b->onClick().AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    // The name clicked by a tap at this offset from the screen centre, or "".
    std::string TapAt(glm::vec2 offset)
    {
        clicks.clear();
        Tap(CENTRE + offset);
        return clicks.empty() ? std::string() : clicks.front();
    }

    std::vector<std::string> clicks;
};

TEST_F(RadiusTest, TouchMarginAroundATunedButton)
{
    Canvas* canvas = MakeRadiusCanvas("Page", 0);
    Counted("Play", *canvas, {0, 0}, {200, 100}, true); // edges at x +-100, y +-50
    Counted("Plain", *canvas, {0, 600}, {200, 100}, false);
    Frame();
    struct Case {
        glm::vec2 offset;
        const char* hit;
    };
    // Hits reach 34 past an edge (y -84 against -50) and misses begin at 40 (x 140 against 100),
    // so the margin lies between the two. The corner tap at (130, 80) is 30 out on both axes,
    // about 42 in a straight line, and still hits: the axes are tested separately and the area has
    // square corners. "Plain" ends at y 650, so 680 misses it.
    const Case cases[] = {
        {{0, 0}, "Play"},       {{130, 0}, "Play"},  {{-130, 0}, "Play"}, {{0, 80}, "Play"},
        {{0, -84}, "Play"},     {{140, 0}, ""},      {{-140, 0}, ""},     {{0, 90}, ""},
        {{130, 80}, "Play"},    {{0, 680}, ""},      {{0, 640}, "Plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TapAt(c.offset), c.hit) << "tap at " << c.offset.x << ", " << c.offset.y;
}

TEST_F(RadiusTest, GlobalMarginsAndInnerBorders)
{
    Canvas* canvas = MakeRadiusCanvas("Page", 0);
    auto* caster = canvas->GetComponent<RadiusRaycaster>();
    // The margins of 50 and 20 are added to the plain button's edges at 100 and 50, which puts the
    // limits at x 150 and y 70.
    caster->m_globalRadiusOverload = true;
    caster->m_globalRadiusOverloadX = 50;
    caster->m_globalRadiusOverloadY = 20;
    Counted("Plain", *canvas, {0, 0}, {200, 100}, false);
    Button* inner = Counted("Inner", *canvas, {0, 500}, {200, 100}, true);
    auto* touch = inner->GetComponent<RadiusTouchUI>();
    touch->m_overloadGlobalTouchRadius = false; // the caster's margins
    touch->m_useInnerBorderOffset = true;
    touch->m_innerBorderOffsetRight = -60; // the right edge moves in
    Frame();
    EXPECT_EQ(TapAt({145, 0}), "Plain");
    EXPECT_EQ(TapAt({155, 0}), "");
    EXPECT_EQ(TapAt({0, 65}), "Plain");
    EXPECT_EQ(TapAt({0, 75}), "");
    EXPECT_EQ(TapAt({85, 500}), "Inner") << "right edge at 100 - 60 + 50";
    // The tap at 95 misses although the button is drawn up to 100, because the limit has moved in
    // to 90. The left side keeps its full reach of -150.
    EXPECT_EQ(TapAt({95, 500}), "");
    EXPECT_EQ(TapAt({-145, 500}), "Inner");
}

TEST_F(RadiusTest, InsideBeatsMarginAndTheNearerWinsWhenNeitherContains)
{
    Canvas* canvas = MakeRadiusCanvas("Page", 0);
    // Two buttons 20 apart (x -210..-10 and 10..210): the gap lies in both margins.
    Counted("Left", *canvas, {-110, 0}, {200, 100}, true);
    Counted("Right", *canvas, {110, 0}, {200, 100}, true);
    Frame();
    // "Right" is created later and so drawn on top, yet the tap goes to "Left": containment counts
    // before drawing order.
    EXPECT_EQ(TapAt({-15, 0}), "Left") << "inside Left, in Right's margin";
    EXPECT_EQ(TapAt({15, 0}), "Right");
    // At -5 the touch is 5 from Left's edge and 15 from Right's; at 3 it is 13 from Left's and 7
    // from Right's.
    EXPECT_EQ(TapAt({-5, 0}), "Left") << "in the gap, nearer Left";
    EXPECT_EQ(TapAt({3, 0}), "Right");
    EXPECT_EQ(TapAt({-5, 70}), "Left") << "above the gap, nearer Left";
}

TEST_F(RadiusTest, PriorityDecidesBeforeContainment)
{
    Canvas* canvas = MakeRadiusCanvas("Page", 0);
    Counted("Normal", *canvas, {-110, 0}, {200, 100}, true, RadiusTouchUI::Priority::Normal);
    Counted("High", *canvas, {110, 0}, {200, 100}, true, RadiusTouchUI::Priority::High);
    // One side tuned, the other plain, on top of each other (the later one is drawn on top).
    Counted("Plain1", *canvas, {-300, 600}, {300, 150}, false);
    Counted("Low", *canvas, {-300, 600}, {300, 150}, true, RadiusTouchUI::Priority::Low);
    Counted("HighUnder", *canvas, {300, 600}, {300, 150}, true, RadiusTouchUI::Priority::High);
    Counted("Plain2", *canvas, {300, 600}, {300, 150}, false);
    Counted("NormalUnder", *canvas, {0, -600}, {300, 150}, true, RadiusTouchUI::Priority::Normal);
    Counted("Plain3", *canvas, {0, -600}, {300, 150}, false);
    Frame();
    // The tap lies 25 left of High's edge at 10, within its margin. At -200 the distance is 210,
    // so Normal gets the touch.
    EXPECT_EQ(TapAt({-15, 0}), "High") << "only inside Normal, but High is in reach";
    EXPECT_EQ(TapAt({-200, 0}), "Normal") << "High out of reach";
    // "Low" is drawn over "Plain1" and still loses, so this result cannot come from drawing order.
    EXPECT_EQ(TapAt({-300, 600}), "Plain1") << "Low yields to a plain control";
    EXPECT_EQ(TapAt({300, 600}), "HighUnder") << "High wins under a plain control";
    EXPECT_EQ(TapAt({0, -600}), "Plain3") << "Normal and inside: drawing order decides";
}

TEST_F(RadiusTest, UndrawnOrUntargetedGraphicsAndPointsOffScreenAreNeverHit)
{
    Canvas* canvas = MakeRadiusCanvas("Page", 0);
    Button* quiet = Counted("Quiet", *canvas, {0, 0}, {200, 100}, true);
    quiet->GetComponent<Image>()->SetRaycastTarget(false);
    // Centred at -440 and 200 wide, the button runs from -540 to -340, and -540 is the screen's
    // edge.
    Counted("Edge", *canvas, {-440, 0}, {200, 100}, true); // reaches the screen's left edge
    Frame();
    EXPECT_EQ(TapAt({0, 0}), "");
    EXPECT_EQ(TapAt({-520, 0}), "Edge");
    clicks.clear();
    // Just 10 outside the button's left edge, which its margin would cover; the touch is refused
    // because it is off the screen.
    Tap({-10, 960});
    EXPECT_TRUE(clicks.empty()) << "off screen";

    quiet->GetComponent<Image>()->SetRaycastTarget(true);
    EXPECT_EQ(TapAt({0, 0}), "Quiet");
    quiet->GetComponent<Image>()->SetEnabled(false); // not drawn
    EXPECT_EQ(TapAt({0, 0}), "");
}

TEST_F(RadiusTest, TheEventSystemPrefersTheCanvasOnTop)
{
    Canvas* back = MakeRadiusCanvas("Back", 3);
    Canvas* front = MakeRadiusCanvas("Front", 8);
    Counted("Under", *back, {0, 0}, {200, 100}, true);
    Counted("Over", *front, {0, 0}, {200, 100}, true);
    Frame();
    EXPECT_EQ(TapAt({0, 0}), "Over");
    // Takes effect on the next tap without a frame in between.
    front->SetSortingOrder(1);
    EXPECT_EQ(TapAt({0, 0}), "Under");
    EXPECT_EQ(back->GetComponent<RadiusRaycaster>()->sortOrderPriority(), 3);
}

TEST_F(RadiusTest, TheHandlerHandsOnlyTheOverallBestHit)
{
    Canvas* back = MakeRadiusCanvas("Back", 3);
    Canvas* front = MakeRadiusCanvas("Front", 8);
    Counted("Wide", *back, {0, 0}, {400, 100}, true);     // x -200..200
    Counted("Small", *front, {180, 0}, {100, 100}, true); // x 130..230
    // Created after the raycasters were enabled: it takes them over.
    auto* handler = GameObject::Create("Handler")->AddComponent<RadiusRaycastHandler>();
    EXPECT_EQ(handler->enabledList().size(), 2u);
    EXPECT_EQ(handler->poolSize(), static_cast<size_t>(RadiusRaycastHandler::POOL_SIZE));
    Frame();

    // The tap at 120 is 10 short of Small's left edge, so Small has it in its margin and the
    // higher sorting order.
    EXPECT_EQ(TapAt({120, 0}), "Wide") << "inside Wide beats the margin of the canvas on top";
    EXPECT_EQ(TapAt({150, 0}), "Small") << "inside both: the higher sorting order";
    // Small is 10 below the touch, while Wide is 15 to the side as well as 10 below.
    EXPECT_EQ(TapAt({215, 60}), "Small") << "inside neither: the nearer";
    EXPECT_EQ(TapAt({100, 80}), "Wide") << "inside neither: the nearer, even on the canvas below";

    std::vector<RaycastResult> results;
    PointerEventData data;
    data.position = CENTRE + glm::vec2(150, 0);
    EventSystem::current()->RaycastAll(data, results);
    ASSERT_EQ(results.size(), 1u) << "one hit per event";
    // The count must be back at its starting value after a raycast, or repeated touches would use
    // the pool up.
    EXPECT_EQ(handler->poolSize(), static_cast<size_t>(RadiusRaycastHandler::POOL_SIZE)) << "holders go back";

    front->GetComponent<RadiusRaycaster>()->SetEnabled(false);
    EXPECT_EQ(handler->enabledList().size(), 1u);
    // Small is still drawn at 150, but its canvas no longer takes part, so the touch falls to
    // Wide.
    EXPECT_EQ(TapAt({150, 0}), "Wide");

    // A switched-off handler leaves the raycasters to work on their own.
    handler->SetEnabled(false);
    front->GetComponent<RadiusRaycaster>()->SetEnabled(true);
    EXPECT_EQ(TapAt({150, 0}), "Small");
}

TEST_F(RadiusTest, ScreenRectangleStartsAtTheBottomLeft)
{
    Canvas* canvas = MakeRadiusCanvas("Page", 0);
    // Anchors and pivot at zero make the anchored position the rectangle's lower left corner in
    // screen pixels.
    RectTransform* rt = MakeRect("Box", canvas->transform(), {0, 0}, {200, 100}, glm::vec2(0.0f));
    rt->SetPivot({0.0f, 0.0f});
    rt->SetAnchoredPosition({40, 30});
    Frame();
    const Rect r = RadiusRaycaster::RectTransformToScreenSpace(*rt);
    EXPECT_FLOAT_EQ(r.x, 40.0f);
    EXPECT_FLOAT_EQ(r.y, 30.0f);
    EXPECT_FLOAT_EQ(r.width, 200.0f);
    EXPECT_FLOAT_EQ(r.height, 100.0f);
    rt->SetPivot({1.0f, 1.0f});
    const Rect top = RadiusRaycaster::RectTransformToScreenSpace(*rt);
    // With the pivot at the upper right corner the box extends left and down from (40, 30), giving
    // (-160, -70). No frame is needed for the new pivot to count.
    EXPECT_FLOAT_EQ(top.x, 40.0f - 200.0f);
    EXPECT_FLOAT_EQ(top.y, 30.0f - 100.0f);

    float d = 0.0f;
    // Null arguments give false, and the distance is overwritten with a large value, so such a
    // graphic cannot pass for the nearest.
    EXPECT_FALSE(RadiusRaycaster::IsWithin(nullptr, nullptr, {0, 0}, nullptr, d));
    EXPECT_FLOAT_EQ(d, 1000000.0f);
}

TEST_F(RadiusTest, FindCanvasLooksAboveTheControlOnly)
{
    Canvas* canvas = MakeRadiusCanvas("Page", 0);
    RectTransform* group = MakeRect("Group", canvas->transform(), {0, 0}, {10, 10});
    RectTransform* leaf = MakeRect("Leaf", *group, {0, 0}, {10, 10});
    EXPECT_EQ(RadiusTouchUI::FindCanvas(*leaf), canvas);
    // The search starts at the parent, so the canvas object does not find its own canvas.
    EXPECT_EQ(RadiusTouchUI::FindCanvas(canvas->transform()), nullptr);
}

} // namespace
