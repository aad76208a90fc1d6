/*
 * Checks how the canvas scale follows the screen, how anchors, pivots and offsets become
 * rectangles and world corners, and how the result holds through reparenting, loading from data
 * and instantiation. Expected numbers come in two units: canvas units for anchored positions and
 * sizes, screen pixels for world positions, with the canvas scale converting between them. A new
 * screen size or setting shows at the next read, without a frame in between. The page tests load
 * text into the template scene, instantiate it and check the copy.
 */
#include "UITestSupport.h"

#include "engine/core/ObjectFile.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/ScrollRect.h"

using namespace eng;
using namespace uitest;

namespace {

// Remembers where its object stood when it woke, as slide-in helpers do.
class PositionAtAwake : public Behaviour {
public:
    // Starts at -1 so that an Awake that never ran can't pass for a recorded position.
    glm::vec3 local{-1.0f};
    glm::vec3 world{-1.0f};
    void Awake() override
    {
        local = transform().localPosition();
        world = transform().position();
    }
};

// One row of the scale table. matchWidthOrHeight goes from 0, where the width alone decides, to 1,
// where the height alone does.
struct ScaleCase {
    int width, height;
    ScaleMode mode;
    ScreenMatchMode match;
    float matchWidthOrHeight;
    float expected;
};

TEST_F(UITest, ScaleFactorFollowsTheScreen)
{
    // The reference is 1080 by 1920, so a 540 by 1920 screen has a width ratio of 0.5 and a height
    // ratio of 1. Matching halfway gives their geometric mean, sqrt(0.5 * 1), about 0.707 and not
    // 0.75. Expand takes the smaller ratio and Shrink the larger. The last row ignores the screen
    // and uses the factor of 2 set on the scaler below.
    const ScaleCase cases[] = {
        {1080, 1920, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f},
        {540, 960, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 0.5f},
        {720, 1600, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 720.0f / 1080.0f},
        {1440, 3200, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 4.0f / 3.0f},
        {1920, 1080, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 16.0f / 9.0f},
        {540, 1920, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.0f},
        {540, 1920, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(0.5f)},
        {540, 1920, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0.0f, 0.5f},
        {540, 1920, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0.0f, 1.0f},
        {540, 960, ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f},
    };
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->SetScaleFactor(2.0f);
    RectTransform* nested = RectTransform::Create("Nested", canvas->rectTransform());
    // The nested canvas gets no scaler of its own, so its factor can come only from the root.
    Canvas* inner = nested->gameObject().AddComponent<Canvas>();
    for (const ScaleCase& c : cases) {
        Screen::SetSize(c.width, c.height);
        scaler->SetUiScaleMode(c.mode);
        scaler->SetScreenMatchMode(c.match);
        scaler->SetMatchWidthOrHeight(c.matchWidthOrHeight);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5f);
        EXPECT_NEAR(inner->scaleFactor(), c.expected, 1e-5f) << "a nested canvas uses its root's scale";
        // The root rectangle is the screen in canvas units, centred on the screen.
        ExpectNear(glm::vec2(c.width, c.height) / c.expected, canvas->rectTransform()->rect().size(), 1e-2f);
        ExpectNear(glm::vec3(c.width * 0.5f, c.height * 0.5f, 0.0f), canvas->transform().position());
    }
    EXPECT_EQ(scaler->referenceResolution(), glm::vec2(1080, 1920));

    // The scaler has to be off first, since while it is enabled it determines the canvas's factor.
    scaler->SetEnabled(false);
    canvas->SetScaleFactor(3.0f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3.0f) << "without a scaler the canvas's own factor";
    canvas->SetScaleFactor(0.0f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3.0f) << "a zero factor is refused";
}

TEST_F(UITest, AnchorsAndPivotPlaceRectanglesAndTheirCorners)
{
    Canvas* canvas = MakeCanvas("Canvas");
    Transform& root = canvas->transform();
    RectTransform* centre = MakeRect("Centre", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    // The pivot is the top right corner, so that corner lands at (1080 - 20, 1920 - 30) = (1060,
    // 1890), and the size of 100 by 50 extends left and down from it.
    RectTransform* corner = MakeRect("Corner", root, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50});
    RectTransform* stretch = MakeRect("Stretch", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The offsets run from the anchors to the lower left and upper right corners. The rectangle is
    // therefore 1080 - 10 - 30 = 1040 wide and 1860 high.
    stretch->SetOffsetMin({10, 20});
    stretch->SetOffsetMax({-30, -40});
    // Stretched in x, so the size of -100 is added to the parent's width: 980, centred from 50 to
    // 1030. In y the pivot is the bottom edge, which sits at 50.
    RectTransform* bar = MakeRect("Bar", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-100, 80});

    struct Expect {
        RectTransform* rt;
        glm::vec2 min, max;
    };
    const Expect expected[] = {
        {centre, {440, 910}, {640, 1010}},
        {corner, {960, 1840}, {1060, 1890}},
        {stretch, {10, 20}, {1050, 1880}},
        {bar, {50, 50}, {1030, 130}},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.rt->gameObject().name());
        // Corners run from bottom left to top left, top right and bottom right.
        const auto c = e.rt->GetWorldCorners();
        ExpectNear(e.min, glm::vec2(c[0]));
        ExpectNear(glm::vec2(e.min.x, e.max.y), glm::vec2(c[1]));
        ExpectNear(e.max, glm::vec2(c[2]));
        ExpectNear(glm::vec2(e.max.x, e.min.y), glm::vec2(c[3]));
    }
    ExpectNear(glm::vec2(10, 20), stretch->offsetMin());
    ExpectNear(glm::vec2(-30, -40), stretch->offsetMax());
    ExpectNear(glm::vec2(1040, 1860), stretch->rect().size());

    // A narrower screen halves everything, stretched edges included.
    Screen::SetSize(540, 960);
    const auto c = centre->GetWorldCorners();
    ExpectNear(glm::vec2(220, 455), glm::vec2(c[0]));
    ExpectNear(glm::vec2(320, 505), glm::vec2(c[2]));
    const auto s = stretch->GetWorldCorners();
    ExpectNear(glm::vec2(5, 10), glm::vec2(s[0]));
    ExpectNear(glm::vec2(525, 940), glm::vec2(s[2]));
    // Canvas units do not change with a width-matched screen.
    ExpectNear(glm::vec2(1040, 1860), stretch->rect().size());

    // On a stretched axis sizeDelta is the difference from the parent's width, so asking for 500
    // stores -580.
    bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    EXPECT_FLOAT_EQ(bar->sizeDelta().x, 500.0f - 1080.0f);
    EXPECT_FLOAT_EQ(bar->rect().width, 500.0f);
    // Inset and size are in canvas units: 10 to 310 from the left edge, which is 5 to 155 pixels
    // at scale 0.5.
    corner->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 300);
    EXPECT_NEAR(corner->GetWorldCorners()[0].x, 5.0f, 1e-3f);
    EXPECT_NEAR(corner->GetWorldCorners()[2].x, 155.0f, 1e-3f);
}

TEST_F(UITest, TransformPositionOfAnElementIsItsScreenPoint)
{
    Screen::SetSize(540, 960);
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* header = MakeRect("Header", canvas->transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {200, 100});
    RectTransform* child = MakeRect("Child", *header, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {10, 10});
    // The header's pivot is its top edge, at 1920 - 100 = 1820 units or 910 pixels. The child is
    // anchored to the header's middle, 50 units lower, so it stands at 1770 units or 885 pixels;
    // its x is (540 + 50) * 0.5 = 295.
    ExpectNear(glm::vec3(270, 910, 0), header->position());
    ExpectNear(glm::vec3(295, 885, 0), child->position());

    // Placing an element at a screen point through the Transform keeps it there, and its
    // anchored position follows (canvas units from its anchor).
    child->SetPosition({100, 200, 0});
    // The point (100, 200) is (200, 400) in canvas units and the anchor is at (540, 1770), which
    // leaves (-340, -1370).
    ExpectNear(glm::vec2(-340, -1370), child->anchoredPosition());
    // Two frames pass to show that layout does not move the element back.
    Frames(2);
    ExpectNear(glm::vec3(100, 200, 0), child->position());
    child->SetAnchoredPosition({0, 0});
    ExpectNear(glm::vec3(270, 885, 0), child->position());
}

TEST_F(UITest, ReparentingKeepsAnchoredPositionOrWorldPosition)
{
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* left = MakeRect("Left", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200});
    RectTransform* right = MakeRect("Right", canvas->transform(), {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 200});
    RectTransform* item = MakeRect("Item", *left, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20});
    ExpectNear(glm::vec3(10, 10, 0), item->position());

    // With false the anchored position is kept and the element moves: Right's lower left corner is
    // at 1080 - 200 = 880, so the item lands at 890.
    item->SetParent(right, false);
    ExpectNear(glm::vec2(10, 10), item->anchoredPosition());
    ExpectNear(glm::vec3(890, 10, 0), item->position());

    // With true the world position is kept and the anchored one is worked out anew. Left's corner
    // is at the origin, so both read (890, 10).
    item->SetParent(left, true);
    ExpectNear(glm::vec3(890, 10, 0), item->position());
    ExpectNear(glm::vec2(890, 10), item->anchoredPosition());
}

TEST_F(UITest, PagesLoadFromDataWithRectTransformsAndReferences)
{
    const char* page = R"({
      "name": "Page",
      "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas", "sortingOrder": 5}, {"type": "CanvasScaler"}, {"type": "GraphicRaycaster"},
                     {"type": "CanvasGroup", "alpha": 0.5}],
      "children": [
        {"name": "Bar", "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                      "anchoredPosition": [0, -40], "sizeDelta": [-100, 60], "position": [0, 0, 3]},
         "components": [{"type": "Image", "sprite": "bar", "color": "#FF000080", "imageType": 3, "fillMethod": 0,
                         "fillAmount": 7}]},
        {"name": "List", "transform": {"type": "RectTransform", "sizeDelta": [400, 600]},
         "components": [{"type": "ScrollRect", "content": "Page/List/Content", "horizontal": false}, {"type": "RectMask2D"}],
         "children": [{"name": "Content", "transform": {"type": "RectTransform", "sizeDelta": [400, 1200]}}]},
        {"name": "OkButton", "transform": {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [300, 120]},
         "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": "Page/OkButton",
                         "colors": {"pressedColor": "#808080"}}],
         "children": [{"name": "Label", "transform": {"type": "RectTransform"},
                       "components": [{"type": "RichText", "text": "<sprite=0>OK", "fontSize": 48}]}]}
      ]})";
    // The tree goes into the template scene and serves only as the source for Instantiate; the
    // checks below look at the live copy.
    LoadResult r = ObjectFile::LoadTreeText(page, "Page.json", *World::Get().templateScene());
    ASSERT_TRUE(r.ok()) << r.error;
    // Set after loading and before the copy is made, so the copy has to be scaled for this screen.
    Screen::SetSize(540, 960);
    GameObject* go = Instantiate(*r.roots.front());
    ASSERT_NE(go, nullptr);
    auto* canvas = go->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder(), 5);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);

    auto* bar = go->transform().Find("Bar");
    auto* barRect = dynamic_cast<RectTransform*>(bar);
    ASSERT_NE(barRect, nullptr);
    const auto corners = barRect->GetWorldCorners();
    // Bar is 1080 - 100 = 980 units wide, from 50 to 1030, and its top lies at 1920 - 40 = 1880;
    // at scale 0.5 this gives 25 to 515 and 940. Of "position" only z shows here: 3 * 0.5 = 1.5,
    // while x and y come from the anchored position.
    ExpectNear(glm::vec3(25, 910, 1.5f), corners[0]);
    ExpectNear(glm::vec3(515, 940, 1.5f), corners[2]);
    auto* image = bar->gameObject().GetComponent<Image>();
    EXPECT_EQ(image->sprite(), "bar");
    // The last two hex digits of the colour are its alpha: 80 is 128 of 255.
    EXPECT_NEAR(image->color().a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(image->type(), ImageType::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f) << "fill amounts from data are clamped too";

    auto* scroll = go->transform().Find("List")->gameObject().GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // The data gives the content as a path from the page's root. The copy must point to its own
    // child and not to the one in the template.
    EXPECT_EQ(scroll->content(), go->transform().Find("List/Content")) << "references land inside the copy";
    EXPECT_FALSE(scroll->horizontal());

    auto* button = go->transform().Find("OkButton")->gameObject().GetComponent<Button>();
    // The path names an object, and the reference resolves to the graphic on it.
    EXPECT_EQ(button->targetGraphic(), go->transform().Find("OkButton")->gameObject().GetComponent<Image>());
    ExpectNear(glm::vec3(128.0f / 255.0f), glm::vec3(button->colors().pressedColor));
}

TEST_F(UITest, InstantiatedElementsAreLaidOutBeforeTheirAwake)
{
    const char* popup = R"({
      "name": "Popup",
      "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-80, -80]},
      "children": [{"name": "Title",
                    "transform": {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                  "anchoredPosition": [0, -20], "sizeDelta": [300, 60]},
                    "components": [{"type": "PositionAtAwake"}]}]})";
    LoadResult r = ObjectFile::LoadTreeText(popup, "Popup.json", *World::Get().templateScene());
    ASSERT_TRUE(r.ok()) << r.error;
    Canvas* canvas = MakeCanvas("Canvas");
    // The parent is passed in here, so the popup has a canvas to be laid out against before any
    // Awake runs. Attaching it afterwards would be too late for the values that the probe records.
    GameObject* copy = Instantiate(*r.roots.front(), &canvas->transform());
    auto* probe = copy->transform().Find("Title")->gameObject().GetComponent<PositionAtAwake>();
    ASSERT_NE(probe, nullptr);
    // The popup is 1920 - 80 = 1840 high with its pivot in the middle, so its top edge is 920
    // above it and the title sits 20 lower, at 900. In world terms the popup's margin is 40, which
    // gives 1920 - 40 - 20 = 1860.
    ExpectNear(glm::vec3(0, 1840 / 2.0f - 20, 0), probe->local);
    ExpectNear(glm::vec3(540, 1920 - 40 - 20, 0), probe->world);
}

TEST_F(UITest, BrokenPageDataNamesTheField)
{
    const char* page = R"({"name": "Page", "transform": {"type": "RectTransform", "anchorMin": [0, "x"]}})";
    LoadResult r = ObjectFile::LoadTreeText(page, "Page.json", *World::Get().templateScene());
    EXPECT_FALSE(r.ok());
    // The message must name both the field with the wrong element and the file name given to the
    // loader.
    EXPECT_NE(r.error.find("anchorMin"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("Page.json"), std::string::npos) << r.error;
}

TEST_F(UITest, AddingAGraphicGivesAPlainObjectARectTransform)
{
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* go = GameObject::Create("Plain", &canvas->transform());
    go->transform().SetLocalPosition({30, 40, 0});
    go->AddComponent<Image>();
    // Fetched after the image was added, because that step changes the type of the object's
    // transform.
    auto* rt = dynamic_cast<RectTransform*>(&go->transform());
    ASSERT_NE(rt, nullptr);
    ExpectNear(glm::vec2(30, 40), rt->anchoredPosition()); // the old position is kept
    // The anchor is the canvas centre at (540, 960), so the kept offset of (30, 40) gives (570,
    // 1000).
    ExpectNear(glm::vec3(570, 1000, 0), rt->position());
}

} // namespace

// The popup data asks for this component by its type name, so it has to be registered for the
// loader to create it.
ENG_REGISTER_COMPONENT(PositionAtAwake)
