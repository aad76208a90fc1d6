/*
 * Drives a vertical ScrollRect with simulated pointer input and checks where its content ends up.
 * The fixture builds a masked list with two buttons in its content, and the tests press, drag and
 * tap at screen points, running frames in between so that input, inertia and spring-back take
 * effect. Expected values come from the geometry set up in the fixture, so a change of size or
 * position there changes the numbers in the tests.
 */
#include "UITestSupport.h"

#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace eng;
using namespace uitest;

namespace {

// A 400x600 list in the middle of the screen whose 1200 high content starts at the top.
class ScrollTest : public UITest {
protected:
    void SetUp() override
    {
        // The base class resets the engine, so it has to run before anything is built.
        UITest::SetUp();
        Canvas* canvas = MakeCanvas("Canvas");
        // Centred on the 1080x1920 screen, the list covers y from 660 to 1260 and x from 340 to
        // 740.
        Image* background = MakeImage("List", canvas->transform(), {0, 0}, {400, 600});
        list = background->gameObject().AddComponent<ScrollRect>();
        background->gameObject().AddComponent<RectMask2D>();
        // The content is stretched to the list's width and hangs from its top edge. With the pivot
        // at the top, anchoredPosition().y is the distance scrolled, from 0 to 1200 - 600 = 600.
        content = MakeRect("Content", background->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
        list->SetContent(content);
        list->SetHorizontal(false);
        // MakeButton anchors to the centre of the parent, so the anchors are moved to the
        // content's top. The cell's centre then lies at 1260 - 100 = 1160 on the screen, and the
        // hidden one's at 1260 - 1100 = 160.
        MakeButton("Cell", *content, {0, -100}, {300, 150}, &cellClicks)->GetComponent<Image>()->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
        MakeButton("Hidden", *content, {0, -1100}, {300, 150}, &hiddenClicks)->GetComponent<Image>()->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
        MakeEventSystem();
    }
    // Leaves the pointer down, so a test must call Release to end the drag. A frame follows each
    // step, which makes the moves separate events in time.
    void Drag(float fromY, const std::vector<float>& ys)
    {
        Pointer(PointerPhase::Down, {540, fromY});
        Frame();
        for (float y : ys) {
            Pointer(PointerPhase::Move, {540, y});
            Frame();
        }
    }
    void Release()
    {
        // Lifts the pointer where it already is, so the release adds no movement.
        Pointer(PointerPhase::Up, eng::Input::mousePosition());
        Frame();
    }

    ScrollRect* list = nullptr;
    RectTransform* content = nullptr;
    int cellClicks = 0;
    int hiddenClicks = 0;
};

TEST_F(ScrollTest, DraggingScrollsAndCancelsTheClick)
{
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f) << "the top is shown";
    // The cell's screen centre is 100 below the list's top edge (1260).
    Drag(1160, {1200, 1260});
    EXPECT_NEAR(content->anchoredPosition().y, 60.0f, 1e-3f) << "moves with the pointer after the drag threshold";
    EXPECT_GT(list->velocity().y, 0.0f);
    Release();
    EXPECT_EQ(cellClicks, 0) << "a drag is not a click";

    // Inertia carries on and dies out; the content never stays past its end.
    const float atRelease = content->anchoredPosition().y;
    Frames(5);
    EXPECT_GT(content->anchoredPosition().y, atRelease);
    // Ten seconds at 60 frames per second, long enough for the speed to reach exactly zero.
    Frames(600);
    EXPECT_EQ(list->velocity(), glm::vec2(0.0f));
    EXPECT_LE(content->anchoredPosition().y, 600.0f + 1e-3f);

    // Back to the top, so that the cell is under y 1160 again for the tap.
    list->SetVerticalNormalizedPosition(1.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
    Tap({540, 1160});
    EXPECT_EQ(cellClicks, 1) << "a tap still clicks";
}

TEST_F(ScrollTest, PullingPastTheEndSpringsBack)
{
    // Pulls down 300 while the list is already at its top. The first 100 start the drag, which
    // leaves 200 as the most the content could follow.
    Drag(1000, {900, 800, 700});
    Release();
    const float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -200.0f) << "elastic: the content follows the pointer less than one to one";
    Frames(120);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);
}

TEST_F(ScrollTest, NormalizedPositionAndMasking)
{
    // Position 0 is the end of the content and 1 its top, so 0 means the full 600 scrolled and 0.5
    // means 300.
    list->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 600.0f, 1e-3f);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 0.0f, 1e-5f);
    list->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);
    list->SetVerticalNormalizedPosition(1.0f);

    // The hidden cell lies below the list's viewport: the mask keeps it from presses.
    Tap({540, 160});
    EXPECT_EQ(hiddenClicks, 0);
    list->SetVerticalNormalizedPosition(0.0f);
    // Scrolling by 600 lifts the hidden cell's centre from 160 to 760, inside the list's 660 to
    // 1260.
    Tap({540, 760});
    EXPECT_EQ(hiddenClicks, 1) << "scrolled into view it can be pressed";
}

} // namespace
