// The interface's draw lists: geometry of every image kind, clipping by masks, canvas
// order, alpha, text quads with their effects and inline sprites.
#include "tests/engine/ui/UITestSupport.h"

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/draw/FontAtlas.h"
#include "engine/ui/draw/UIDrawList.h"

#include <algorithm>
#include <map>

using namespace eng;
using namespace uitest;

namespace {

// A sprite source with regions set by the test.
class FakeSprites final : public UISpriteSource {
public:
    // The transparent comparator lets Find look up a string_view without building a string.
    std::map<std::string, AtlasRegion, std::less<>> regions;
    // The position in this list is the number used in rich text, so <sprite=0> means ui/diamond.
    std::vector<std::string> inline_{"ui/diamond"};
    AtlasRegion white;

    const AtlasRegion* Find(std::string_view name) const override
    {
        // Anything from '#' on is a border suffix and not part of the picture's name:
        // "ui/panel#4,4,4,4" finds "ui/panel". Without a '#', find gives npos and substr keeps the
        // whole name.
        const auto it = regions.find(name.substr(0, name.find('#')));
        return it == regions.end() ? nullptr : &it->second;
    }
    const AtlasRegion& White() const override { return white; }
    const std::vector<std::string>& inlineSprites() const override { return inline_; }
};

// Shoelace formula. The result is positive for counter-clockwise points and negative for clockwise
// ones, so callers that want a plain size take the absolute value. The modulo joins the last point
// to the first.
float PolygonArea(const glm::vec2* p, int n)
{
    float a = 0.0f;
    for (int i = 0; i < n; ++i)
        a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return 0.5f * a;
}

// Sum of triangle areas of the list (screen pixels).
float ListArea(const UIDrawList& list)
{
    float area = 0.0f;
    const auto& v = list.vertices();
    const auto& idx = list.indices();
    // Written as i + 2 < size so that an empty list does not wrap the unsigned subtraction.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const glm::vec2 p[3] = {v[idx[i]].position, v[idx[i + 1]].position, v[idx[i + 2]].position};
        // Absolute values keep triangles of opposite winding from cancelling out. Overlapping
        // triangles are counted twice, so doubled geometry shows up as too much area.
        area += std::fabs(PolygonArea(p, 3));
    }
    return area;
}

// Fixture for the draw list tests: it supplies a fake atlas, a border entry in the sprite
// catalogue and one canvas. A test places images, calls Build, then reads m_list directly or
// through Distinct, and may change the image and build again.
class DrawListTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // 40 x 40 sprite pixels on half by a quarter of the atlas, so one sprite pixel is 0.0125
        // in u and 0.00625 in v. The expected uvs in the tests follow from this.
        AtlasRegion panel;
        panel.uvMin = {0.0f, 0.0f};
        panel.uvMax = {0.5f, 0.25f};
        panel.size = {40, 40};
        m_sprites.regions["ui/panel"] = panel;
        m_sprites.regions["ui/plain"] = panel; // the same picture without a border
        // The border lives in the catalogue and the region in the sprite source; the two are
        // matched by name.
        SpriteInfo info;
        info.size = {40, 40};
        info.border = {10, 10, 10, 10};
        SpriteCatalog::Set("ui/panel", info);
        AtlasRegion diamond;
        diamond.uvMin = {0.5f, 0.5f};
        diamond.uvMax = {1.0f, 1.0f};
        diamond.size = {32, 32};
        m_sprites.regions["ui/diamond"] = diamond;
        m_canvas = MakeCanvas("Canvas");
    }
    void TearDown() override
    {
        // The text fixture makes its own font member current. The global pointer is cleared here,
        // before that member is destroyed with the fixture.
        FontMetrics::SetCurrent(nullptr);
        UITest::TearDown();
    }

    // An image with its rectangle's bottom-left corner at `corner` (screen pixels).
    Image* MakeCornerImage(const std::string& name, Transform& parent, glm::vec2 corner, glm::vec2 size)
    {
        RectTransform* rt = MakeRect(name, parent, glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f), corner, size);
        return rt->gameObject().AddComponent<Image>();
    }

    // Returns the fixture's own list, so the reference shows the new contents after another Build.
    // Without a font argument, text cannot be drawn.
    const UIDrawList& Build(FontAtlas* font = nullptr)
    {
        // Layout has to be brought up to date first, since the tests change sizes and text just
        // before building.
        Canvas::ForceUpdateCanvases();
        m_list.Build(m_sprites, font, 1080, 1920);
        return m_list;
    }

    // Sorted distinct vertex x (or y) coordinates.
    std::vector<float> Distinct(int axis) const
    {
        // Values within 0.001 of one already kept count as the same edge, so shared edges of
        // neighbouring quads collapse to one entry. The tests then compare the result exactly
        // against whole pixel positions.
        std::vector<float> out;
        for (const UIVertex& v : m_list.vertices())
            if (std::none_of(out.begin(), out.end(), [&](float x) { return std::fabs(x - v.position[axis]) < 1e-3f; }))
                out.push_back(v.position[axis]);
        std::sort(out.begin(), out.end());
        return out;
    }

    FakeSprites m_sprites;
    Canvas* m_canvas = nullptr;
    // Reused by each Build in a test, so a test that builds twice also checks that the earlier
    // geometry has been replaced.
    UIDrawList m_list;
};

TEST_F(DrawListTest, SimpleImageIsOneQuadWithItsRegionAndPremultipliedColour)
{
    Image* image = MakeCornerImage("Box", m_canvas->transform(), {100, 200}, {300, 150});
    image->SetSprite("ui/panel");
    image->SetColor({1.0f, 0.5f, 0.0f, 0.5f});
    const UIDrawList& list = Build();
    // Four vertices with six indices: the two triangles share a diagonal.
    ASSERT_EQ(list.vertices().size(), 4u);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].indexCount, 6u);
    EXPECT_EQ(Distinct(0), (std::vector<float>{100, 400}));
    EXPECT_EQ(Distinct(1), (std::vector<float>{200, 350}));
    for (const UIVertex& v : list.vertices()) {
        EXPECT_EQ(v.mode, static_cast<uint8_t>(UIDrawMode::Sprite));
        // Colour is premultiplied before packing: green is 0.5 * 0.5 * 255 = 63.75, stored as 64.
        EXPECT_EQ(v.colour, UIDrawList::PackColour({1.0f, 0.5f, 0.0f, 0.5f}));
        // 200 and 300 are just thresholds between the edges, 100 to 400 across and 200 to 350 up,
        // that tell which corner a vertex is.
        const bool right = v.position.x > 200;
        const bool top = v.position.y > 300;
        ExpectNear({right ? 0.5f : 0.0f, top ? 0.25f : 0.0f}, v.uv);
    }
    // r * a, g * a, b * a, a
    EXPECT_EQ(UIDrawList::PackColour({1.0f, 0.5f, 0.0f, 0.5f}), 128u | (64u << 8) | (0u << 16) | (128u << 24));
}

TEST_F(DrawListTest, NineSliceKeepsBordersAndShrinksThemInSmallRectangles)
{
    Image* image = MakeCornerImage("Panel", m_canvas->transform(), {0, 0}, {200, 100});
    image->SetSprite("ui/panel");
    image->SetType(ImageType::Sliced);
    Build();
    // Nine cells of two triangles each.
    EXPECT_EQ(m_list.stats().triangles, 18);
    EXPECT_EQ(Distinct(0), (std::vector<float>{0, 10, 190, 200}));
    EXPECT_EQ(Distinct(1), (std::vector<float>{0, 10, 90, 100}));
    // The border's uvs: 10 of 40 sprite pixels of a 0.5 x 0.25 region.
    const auto& v = m_list.vertices();
    const auto inner = std::find_if(v.begin(), v.end(), [](const UIVertex& x) {
        return std::fabs(x.position.x - 10) < 1e-3f && std::fabs(x.position.y - 10) < 1e-3f;
    });
    // Stops the test here, because the next check dereferences the iterator.
    ASSERT_NE(inner, v.end());
    ExpectNear({0.125f, 0.0625f}, inner->uv);

    // Narrower than both borders: each gets half the width.
    image->rectTransform()->SetSizeDelta({12, 100});
    // Stays off for the rest of the test. The outer cells alone still show the column edges
    // checked below.
    image->SetFillCenter(false);
    Build();
    // The borders ask for 10 + 10 in a width of 12, so they shrink to 6 each and meet in the
    // middle.
    EXPECT_EQ(Distinct(0), (std::vector<float>{0, 6, 12}));
    // Eight cells remain without the centre, 16 triangles. The top and bottom middle cells have no
    // width and lose two each, leaving 12.
    EXPECT_EQ(m_list.stats().triangles, 16 - 2 * 2); // no centre; the empty middle column draws nothing
    // A run-time border name finds the same region and its own border.
    SpriteInfo info = *SpriteCatalog::Find("ui/panel");
    // The changed copy is stored under the suffixed name, so the border comes from the full name
    // while the region comes from the part before '#'. The entry for ui/panel keeps its border of
    // 10.
    info.border = {4, 4, 4, 4};
    SpriteCatalog::Set("ui/panel#4,4,4,4", info);
    image->SetSprite("ui/panel#4,4,4,4");
    image->rectTransform()->SetSizeDelta({200, 100});
    Build();
    EXPECT_EQ(Distinct(0), (std::vector<float>{0, 4, 196, 200}));
}

TEST_F(DrawListTest, HorizontalAndVerticalFillsCutTheQuadAndItsUvs)
{
    Image* image = MakeCornerImage("Bar", m_canvas->transform(), {0, 0}, {400, 40});
    // ui/plain has no border entry, so the fill cuts a single quad.
    image->SetSprite("ui/plain");
    image->SetType(ImageType::Filled);
    image->SetFillMethod(FillMethod::Horizontal);
    image->SetFillAmount(0.25f);
    Build();
    EXPECT_EQ(Distinct(0), (std::vector<float>{0, 100}));
    float maxU = 0.0f;
    for (const UIVertex& v : m_list.vertices())
        maxU = std::max(maxU, v.uv.x);
    // A quarter of the region's 0.5 width. The uvs must be cut along with the positions, or the
    // whole picture would be squeezed into the filled part.
    EXPECT_NEAR(maxU, 0.125f, 1e-5f);

    image->SetFillOrigin(1); // from the right
    Build();
    EXPECT_EQ(Distinct(0), (std::vector<float>{300, 400}));

    image->SetFillMethod(FillMethod::Vertical);
    // The image is reused, so the origin left over from the horizontal case is reset.
    image->SetFillOrigin(0);
    image->SetFillAmount(0.5f);
    Build();
    EXPECT_EQ(Distinct(1), (std::vector<float>{0, 20}));

    // Nothing filled means no geometry at all, not a quad of zero width.
    image->SetFillAmount(0.0f);
    Build();
    EXPECT_TRUE(m_list.empty());
}

TEST_F(DrawListTest, ABorderedBarKeepsItsEndsWhileItFills)
{
    Image* image = MakeCornerImage("Bar", m_canvas->transform(), {0, 0}, {400, 40});
    image->SetSprite("ui/panel"); // border 10 all round
    image->SetType(ImageType::Filled);
    image->SetFillMethod(FillMethod::Horizontal);
    image->SetFillAmount(0.25f);
    Build();
    // The left end at its own width, the middle cut where the fill ends, no right end.
    EXPECT_EQ(Distinct(0), (std::vector<float>{0, 10, 100}));
    image->SetFillAmount(1.0f);
    Build();
    EXPECT_EQ(Distinct(0), (std::vector<float>{0, 10, 390, 400}));
}

TEST(RadialFill, SharesOfTheRectangleAndWhereTheyStart)
{
    // One call of RadialFill with what its fan must look like. The area checks the size of the
    // sweep, and the two points check its start and direction, which the area cannot tell apart.
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float areaShare;    // of the whole rectangle
        glm::vec2 centre;   // first point of the fan
        glm::vec2 inside;   // a point the fill covers
        glm::vec2 outside;  // and one it does not
    };
    // The area is 10000, so a share converts directly to an expected size.
    const Rect r(0, 0, 100, 100);
    // An eighth of Radial360 from the bottom, clockwise, is the triangle (50, 50), (50, 0), (0, 0)
    // with area 1250. Radial180 does not sweep by plain angle: a quarter of it reaches the corner
    // (0, 100), for an area of 2500, where 45 degrees from (50, 0) would stop at (0, 50) and cover
    // 1250.
    const Case cases[] = {
        // Radial360 from the bottom, clockwise: bottom-left quarter first.
        {FillMethod::Radial360, 0, true, 0.25f, 0.25f, {50, 50}, {20, 20}, {80, 20}},
        {FillMethod::Radial360, 0, false, 0.25f, 0.25f, {50, 50}, {80, 20}, {20, 20}},
        {FillMethod::Radial360, 0, true, 0.125f, 0.125f, {50, 50}, {30, 5}, {5, 30}},
        {FillMethod::Radial360, 2, true, 0.5f, 0.5f, {50, 50}, {80, 50 + 10}, {20, 60}},
        {FillMethod::Radial360, 0, true, 0.75f, 0.75f, {50, 50}, {80, 80}, {80, 20}},
        // Radial180 from the bottom, clockwise: sweeps from the left edge over the top.
        {FillMethod::Radial180, 0, true, 0.25f, 0.25f, {50, 0}, {10, 50}, {90, 50}},
        {FillMethod::Radial180, 0, true, 0.5f, 0.5f, {50, 0}, {40, 90}, {60, 90}},
        {FillMethod::Radial180, 1, true, 0.5f, 0.5f, {0, 50}, {60, 90}, {60, 10}},
        // Radial90 from the bottom-left corner, clockwise: from the left edge.
        {FillMethod::Radial90, 0, true, 0.5f, 0.5f, {0, 0}, {20, 80}, {80, 20}},
        {FillMethod::Radial90, 0, false, 0.5f, 0.5f, {0, 0}, {80, 20}, {20, 80}},
        {FillMethod::Radial90, 2, true, 0.5f, 0.5f, {100, 100}, {80, 20}, {20, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                        << (c.clockwise ? " cw " : " ccw ") << c.amount);
        // The caller owns the buffer, and the return value says how many points were written.
        glm::vec2 p[UIDrawList::MAX_RADIAL_POINTS];
        const int n = UIDrawList::RadialFill(r, static_cast<int>(c.method), c.origin, c.clockwise, c.amount, p);
        // Fewer than three points make no triangle, and p[0] is read next.
        ASSERT_GE(n, 3);
        ExpectNear(c.centre, p[0], 1e-3f);
        // The fan: triangles from the centre, each one counted once.
        float area = 0.0f;
        bool in = false, out = false;
        for (int i = 1; i + 1 < n; ++i) {
            const glm::vec2 t[3] = {p[0], p[i], p[i + 1]};
            area += std::fabs(PolygonArea(t, 3));
            // The three values tell on which side of each edge q lies. Accepting all positive or
            // all negative makes the test work for either winding, and a point on an edge counts
            // as inside.
            const auto contains = [&](glm::vec2 q) {
                const float d1 = (t[1].x - t[0].x) * (q.y - t[0].y) - (t[1].y - t[0].y) * (q.x - t[0].x);
                const float d2 = (t[2].x - t[1].x) * (q.y - t[1].y) - (t[2].y - t[1].y) * (q.x - t[1].x);
                const float d3 = (t[0].x - t[2].x) * (q.y - t[2].y) - (t[0].y - t[2].y) * (q.x - t[2].x);
                return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
            };
            in = in || contains(c.inside);
            out = out || contains(c.outside);
        }
        EXPECT_NEAR(area, c.areaShare * 10000.0f, 1.0f);
        EXPECT_TRUE(in);
        EXPECT_FALSE(out);
    }
    glm::vec2 p[UIDrawList::MAX_RADIAL_POINTS];
    EXPECT_EQ(UIDrawList::RadialFill(r, static_cast<int>(FillMethod::Radial360), 0, true, 0.0f, p), 0);
    // Four points are enough for a plain rectangle; a fan around the centre would need more.
    EXPECT_EQ(UIDrawList::RadialFill(r, static_cast<int>(FillMethod::Radial360), 0, true, 1.0f, p), 4);
}

TEST_F(DrawListTest, RadialImageCoversItsShareOnScreen)
{
    Image* ring = MakeCornerImage("Timer", m_canvas->transform(), {100, 100}, {200, 200});
    ring->SetSprite("ui/panel");
    ring->SetType(ImageType::Filled);
    ring->SetFillMethod(FillMethod::Radial360);
    ring->SetFillOrigin(2);
    ring->SetFillAmount(0.375f);
    Build();
    // 0.375 of 200 x 200 pixels is 15000. This goes through the real build, so it also covers the
    // conversion of the fan into indexed triangles.
    EXPECT_NEAR(ListArea(m_list), 0.375f * 40000.0f, 2.0f);
}

TEST_F(DrawListTest, MasksClipGeometryAndUvsAndDropWhatLiesOutside)
{
    RectTransform* viewport = MakeRect("Viewport", m_canvas->transform(), glm::vec2(0.0f), glm::vec2(0.0f),
                                       glm::vec2(0.0f), {100, 100}, {100, 100});
    viewport->gameObject().AddComponent<RectMask2D>();
    // Positions are relative to the viewport: this image spans 150 to 250 on screen and the mask
    // ends at 200.
    Image* half = MakeCornerImage("Half", *viewport, {50, 0}, {100, 100}); // right half outside
    half->SetSprite("ui/panel");
    // Starts at 100 + 300 = 400, wholly beyond the mask.
    Image* gone = MakeCornerImage("Gone", *viewport, {300, 0}, {50, 50});
    gone->SetSprite("ui/panel");
    Build();
    EXPECT_EQ(Distinct(0), (std::vector<float>{150, 200}));
    EXPECT_EQ(Distinct(1), (std::vector<float>{100, 200}));
    float maxU = 0.0f;
    for (const UIVertex& v : m_list.vertices())
        maxU = std::max(maxU, v.uv.x);
    EXPECT_NEAR(maxU, 0.25f, 1e-5f); // half of the region's width
    // The count covers what was drawn, so the image outside the mask does not add to it.
    EXPECT_EQ(m_list.stats().graphics, 1);

    // A rotated element is clipped to the same screen rectangle.
    half->rectTransform()->SetLocalEulerAngles({0, 0, 45});
    Build();
    // A turned quad cut by an upright rectangle can have more than four corners, so the check is
    // on bounds and not on exact positions.
    for (const UIVertex& v : m_list.vertices()) {
        EXPECT_GE(v.position.x, 100 - 1e-3f);
        EXPECT_LE(v.position.x, 200 + 1e-3f);
        EXPECT_GE(v.position.y, 100 - 1e-3f);
        EXPECT_LE(v.position.y, 200 + 1e-3f);
    }
    // Guards against an empty list, for which the loop above would pass without checking anything.
    EXPECT_GT(ListArea(m_list), 100.0f);
}

TEST_F(DrawListTest, CanvasesDrawInRenderOrderAndAlphaZeroIsSkipped)
{
    Canvas* top = m_canvas;
    top->SetSortingOrder(5);
    // Created after the other canvas but sorted before it, 1 against 5, so creation order cannot
    // produce the expected result.
    Canvas* below = MakeCanvas("Below", 1);
    Image* a = MakeCornerImage("A", top->transform(), {0, 0}, {10, 10});
    a->SetColor({1, 0, 0, 1});
    Image* b = MakeCornerImage("B", below->transform(), {0, 0}, {10, 10});
    b->SetColor({0, 1, 0, 1});
    Build();
    ASSERT_EQ(m_list.vertices().size(), 8u);
    // Later quads cover earlier ones, so the lower canvas must come first in the vertices.
    EXPECT_EQ(m_list.vertices().front().colour, UIDrawList::PackColour({0, 1, 0, 1}));
    EXPECT_EQ(m_list.vertices().back().colour, UIDrawList::PackColour({1, 0, 0, 1}));
    EXPECT_EQ(m_list.vertices().front().mode, static_cast<uint8_t>(UIDrawMode::Solid)); // no sprite: plain colour

    // A nested canvas without override draws in place within its parent's order.
    Canvas* nested = MakeCanvas("Nested", -100, &below->transform());
    Image* c = MakeCornerImage("C", nested->transform(), {0, 0}, {10, 10});
    c->SetColor({0, 0, 1, 1});
    Build();
    ASSERT_EQ(m_list.vertices().size(), 12u);
    // Vertices 0 to 3 are B, 4 to 7 are C and 8 to 11 are A. Had -100 counted as an order of its
    // own, C would come first.
    EXPECT_EQ(m_list.vertices()[4].colour, UIDrawList::PackColour({0, 0, 1, 1}));

    // Two ways to become invisible: A through its own colour, B and C through the group on the
    // canvas above them.
    a->SetColor({1, 0, 0, 0});
    auto* group = below->gameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(0.0f);
    Build();
    EXPECT_TRUE(m_list.empty());
    // C is counted too, so the group's alpha reaches through the nested canvas.
    EXPECT_EQ(m_list.stats().skipped, 3);

    group->SetAlpha(0.5f);
    Build();
    // A is still transparent, which leaves the quads of B and C.
    ASSERT_EQ(m_list.vertices().size(), 8u);
    // Alpha sits in the top byte: 0.5 * 255 = 127.5, stored as 128.
    EXPECT_EQ(m_list.vertices().front().colour >> 24, 128u);
}

TEST_F(DrawListTest, UnknownSpriteIsReportedOnceAndNotDrawn)
{
    std::vector<std::string> errors;
    // The sink holds a reference to the local vector, so it must be removed before this function
    // ends.
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    Image* image = MakeCornerImage("Icon", m_canvas->transform(), {0, 0}, {10, 10});
    image->SetSprite("ui/nope");
    Build();
    // The second build meets the same unknown name and must stay silent.
    Build();
    // Removed before the assertions, because a failing ASSERT returns at once and would leave the
    // sink pointing at a dead vector.
    Log::SetSink(nullptr);
    EXPECT_TRUE(m_list.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ui/nope"), std::string::npos);
    // The message names the object as well as the sprite, so the faulty image can be found in the
    // scene.
    EXPECT_NE(errors[0].find("Icon"), std::string::npos);
}

// Adds a real font to the draw list fixture. Tests built on it are skipped on a machine where none
// of the configured fonts loads.
class TextDrawTest : public DrawListTest {
protected:
    void SetUp() override
    {
        DrawListTest::SetUp();
        std::string error;
        if (!m_font.Load(FontAtlas::ConfiguredPaths(), error))
            GTEST_SKIP() << "no font: " << error;
        // Layout measures with the current metrics and Build draws with the font it is given.
        // Using the same atlas for both keeps glyph positions and advances in agreement.
        FontMetrics::SetCurrent(&m_font);
    }
    template <class T> T* MakeLabel(const std::string& text, float size)
    {
        // The box spans 100 to 700 across and 100 to 300 up, so the first line of text hangs from
        // y = 300.
        RectTransform* rt = MakeRect("Label", m_canvas->transform(), glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f),
                                     {100, 100}, {600, 200});
        T* label = rt->gameObject().template AddComponent<T>();
        label->SetText(text);
        label->SetFontSize(size);
        return label;
    }
    // Keeps the order of the list, so the first vertices returned are the ones drawn first.
    std::vector<UIVertex> OfMode(UIDrawMode mode) const
    {
        std::vector<UIVertex> out;
        for (const UIVertex& v : m_list.vertices())
            if (v.mode == static_cast<uint8_t>(mode))
                out.push_back(v);
        return out;
    }
    FontAtlas m_font;
};

TEST_F(TextDrawTest, GlyphQuadsStayInTheLabelAndEffectsGoBehind)
{
    Text* label = MakeLabel<Text>("Hello, Vantrel", 60.0f);
    Build(&m_font);
    const std::vector<UIVertex> glyphs = OfMode(UIDrawMode::Text);
    EXPECT_EQ(glyphs.size(), 4u * 13u); // every glyph but the space
    // Measured in regular style, as the label is not bold yet.
    const float width = m_font.Advance({}, "Hello, Vantrel", 60.0f, false);
    for (const UIVertex& v : glyphs) {
        EXPECT_EQ(v.edge, UIDrawList::TEXT_EDGE);
        // Inside the label's box give or take the fields' padding.
        EXPECT_GE(v.position.x, 100 - 10.0f);
        EXPECT_LE(v.position.x, 100 + width + 10.0f);
        EXPECT_LE(v.position.y, 300 + 1e-3f);
        // One and a half font sizes below the top, which holds for a single line and would fail if
        // the text wrapped.
        EXPECT_GE(v.position.y, 300 - 60.0f * 1.5f);
        EXPECT_GE(v.uv.x, 0.0f);
        // Text uvs are in atlas pixels, unlike the 0 to 1 range of sprites.
        EXPECT_LE(v.uv.x, static_cast<float>(m_font.width()));
    }

    label->SetFontStyle(FontStyle::Bold);
    auto* shadow = label->gameObject().AddComponent<Shadow>();
    shadow->SetEffectDistance({4, -4});
    Build(&m_font);
    const std::vector<UIVertex> both = OfMode(UIDrawMode::Text);
    ASSERT_EQ(both.size(), 2 * glyphs.size());
    const size_t n = glyphs.size();
    EXPECT_EQ(both[0].colour, UIDrawList::PackColour({0, 0, 0, 0.5f})); // the shadow first
    // The list now holds n shadow vertices followed by n text vertices, so 0 and n are the same
    // corner of the same glyph.
    ExpectNear(both[n].position + glm::vec2(4, -4), both[0].position);
    EXPECT_EQ(both[n].edge, UIDrawList::BOLD_EDGE);

    // Switched off so that the extra copy below can come from the outline alone.
    shadow->SetEnabled(false);
    auto* outline = label->gameObject().AddComponent<Outline>();
    outline->SetEffectColor({0, 0, 1, 1});
    outline->SetEffectDistance({3, 2});
    Build(&m_font);
    const std::vector<UIVertex> outlined = OfMode(UIDrawMode::Text);
    ASSERT_EQ(outlined.size(), 2 * glyphs.size());
    // The same quads, widened through the field: 3 units at 60 per em.
    ExpectNear(outlined[n].position, outlined[0].position);
    // The larger part of the (3, 2) distance sets the width. It is turned into ems, then atlas
    // pixels, then field steps, and the cast drops the fraction. A lower edge value moves the
    // visible border outwards.
    const int widen = static_cast<int>(3.0f / 60.0f * FontAtlas::EM_PIXELS * FontAtlas::DISTANCE_SCALE);
    EXPECT_EQ(outlined[0].edge, UIDrawList::BOLD_EDGE - widen);
    EXPECT_EQ(outlined[0].colour, UIDrawList::PackColour({0, 0, 1, 1}));
}

TEST_F(TextDrawTest, InlineSpriteSitsInItsAdvanceOnTheBaseline)
{
    RichText* label = MakeLabel<RichText>("<sprite=0> 250", 50.0f);
    Build(&m_font);
    const std::vector<UIVertex> icon = OfMode(UIDrawMode::Sprite);
    ASSERT_EQ(icon.size(), 4u);
    // Points into the label's own layout, so it is good until the label is laid out again.
    const PlacedRun* run = nullptr;
    for (const PlacedRun& r : label->layout().runs)
        if (r.kind == TextRun::Kind::Sprite)
            run = &r;
    ASSERT_NE(run, nullptr);
    // Starts inverted, so the first vertex sets both corners.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const UIVertex& v : icon) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_GE(v.uv.x, 0.5f - 1e-6f); // the diamond's region
    }
    // Local and screen space coincide here apart from the label's corner.
    const glm::vec2 origin(100, 100);
    EXPECT_GE(lo.x, origin.x + run->position.x - 1e-3f);
    EXPECT_LE(hi.x, origin.x + run->position.x + run->width + 1e-3f);
    // The icon is as tall as the font size, whatever the 32 pixels of its region.
    EXPECT_NEAR(hi.y - lo.y, 50.0f, 1e-3f);
    EXPECT_LT(lo.y, origin.y + run->position.y);        // reaches a little below the baseline
    EXPECT_GT(lo.y, origin.y + run->position.y - 15.0f); // but not far
    // Three digits of four vertices; the space adds none.
    EXPECT_EQ(OfMode(UIDrawMode::Text).size(), 12u);    // "250"
}

TEST_F(TextDrawTest, NoFontLeavesTextOutWithOneError)
{
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    MakeLabel<Text>("Play", 40.0f);
    // Layout can still measure, since the fixture's font remains current; just the drawing goes
    // without one. The second build must not repeat the error.
    Build(nullptr);
    Build(nullptr);
    Log::SetSink(nullptr);
    EXPECT_TRUE(m_list.empty());
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace

// A 64x64 atlas of four quadrants: white (bottom left), clear (bottom right), opaque red
// (top left), a translucent pattern (top right).
std::vector<uint8_t> QuadrantAtlas()
{
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * 64 + x) * 4];
            const bool right = x >= 32, top = y >= 32;
            const uint8_t white[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0}, red[4] = {255, 0, 0, 255};
            const uint8_t pattern[4] = {uint8_t(x * 4), uint8_t(y * 4), 0, 128};
            const uint8_t* c = !top ? (right ? clear : white) : (right ? pattern : red);
            std::copy(c, c + 4, p);
        }
    return px;
}

TEST(SpriteTexelsTest, ClassifiesWhatFilteringCanReach)
{
    const std::vector<uint8_t> px = QuadrantAtlas();
    SpriteTexels texels;
    EXPECT_EQ(texels.Classify({0, 0}, {1, 1}, {64, 64}), 0) << "nothing read yet";
    texels.Update(64, 64, &px, 1);
    const auto uv = [](float x, float y) { return glm::vec2(x / 64.0f, y / 64.0f); };
    const struct {
        glm::vec2 uvMin, uvMax, screen;
        uint8_t flags;
        const char* what;
    } cases[] = {
        {uv(8, 8), uv(24, 24), {100, 100}, SpriteTexels::WHITE | SpriteTexels::OPAQUE, "inside the white, magnified"},
        {uv(24, 8), uv(8, 24), {100, 100}, SpriteTexels::WHITE | SpriteTexels::OPAQUE, "corners either way round"},
        {uv(8, 8), uv(31.75f, 24), {100, 100}, 0, "bilinear reaches the clear quadrant"},
        {uv(8, 8), uv(31, 24), {100, 100}, SpriteTexels::WHITE | SpriteTexels::OPAQUE, "a texel short of it, magnified"},
        {uv(8, 8), uv(31, 24), {30, 30}, 0, "about 1:1: a second texel of margin"},
        {uv(8, 8), uv(24, 24), {2, 2}, 0, "minified: the mip levels reach further"},
        {uv(40, 8), uv(56, 24), {100, 100}, SpriteTexels::CLEAR, "inside the clear"},
        {uv(8, 40), uv(24, 56), {100, 100}, SpriteTexels::OPAQUE, "opaque red"},
        {uv(40, 40), uv(56, 56), {100, 100}, 0, "a translucent pattern"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texels.Classify(c.uvMin, c.uvMax, c.screen), c.flags) << c.what;
    // A thin quad at 1:1: turned a quarter it would be minified four times (the mip levels
    // reach the clear quadrant), upright with u along x it reads level 0 alone.
    EXPECT_EQ(texels.Classify(uv(8, 8), uv(24, 12), {16, 4}), 0);
    EXPECT_EQ(texels.Classify(uv(8, 8), uv(24, 12), {16, 4}, true), SpriteTexels::WHITE | SpriteTexels::OPAQUE);
    // Level 0 alone: at most a texel per pixel along both sides, whichever way round.
    EXPECT_TRUE(texels.Magnified(uv(8, 8), uv(24, 24), {100, 16}));
    EXPECT_TRUE(texels.Magnified(uv(24, 8), uv(8, 40), {32, 40}));
    EXPECT_FALSE(texels.Magnified(uv(8, 8), uv(24, 24), {100, 15})) << "16 texels over 15 pixels";
    EXPECT_FALSE(texels.Magnified(uv(8, 8), uv(8, 40), {40, 30})) << "the long side across the short one";
    texels.Update(64, 64, nullptr, 1); // the pixels freed after upload: still known
    EXPECT_EQ(texels.Classify(uv(40, 8), uv(56, 24), {100, 100}), SpriteTexels::CLEAR);
    texels.Update(64, 64, nullptr, 2); // another atlas, not read
    EXPECT_TRUE(texels.empty());
}

TEST(SpriteTexelsTest, SplitsAQuadIntoWhatItsPixelsRead)
{
    const std::vector<uint8_t> px = QuadrantAtlas();
    SpriteTexels texels;
    EXPECT_FALSE(texels.Split({0, 0}, {1, 1}, {64, 64}).white) << "nothing read yet";
    texels.Update(64, 64, &px, 1);
    const auto uv = [](float x, float y) { return glm::vec2(x / 64.0f, y / 64.0f); };
    const glm::vec2 none(-1.0f); // no white part
    const struct {
        glm::vec2 uvA, uvB, screen;
        glm::vec2 liveLo, liveHi, whiteLo, whiteHi;
        const char* what;
    } cases[] = {
        // Magnified ten times: bilinear reads a texel below floor(s), none above ceil(s).
        {uv(8, 8), uv(56, 24), {480, 160}, {0, 0}, {25 / 48.0f, 1}, {0, 0}, {23 / 48.0f, 1}, "white, then clear"},
        {uv(56, 24), uv(8, 8), {480, 160}, {23 / 48.0f, 0}, {1, 1}, {25 / 48.0f, 0}, {1, 1}, "the same, uvs the other way"},
        // About 1:1: two texels of margin on both sides.
        {uv(8, 8), uv(56, 24), {48, 16}, {0, 0}, {26 / 48.0f, 1}, {0, 0}, {21 / 48.0f, 1}, "white, then clear, 1:1"},
        {uv(40, 40), uv(56, 56), {160, 160}, {0, 0}, {1, 1}, none, none, "a translucent pattern"},
        {uv(8, 8), uv(24, 56), {160, 480}, {0, 0}, {1, 1}, {0, 0}, {1, 23 / 48.0f}, "white under opaque red"},
    };
    for (const auto& c : cases) {
        const SpriteTexels::Layout l = texels.Split(c.uvA, c.uvB, c.screen);
        EXPECT_NEAR(l.liveLo.x, c.liveLo.x, 1e-5f) << c.what;
        EXPECT_NEAR(l.liveLo.y, c.liveLo.y, 1e-5f) << c.what;
        EXPECT_NEAR(l.liveHi.x, c.liveHi.x, 1e-5f) << c.what;
        EXPECT_NEAR(l.liveHi.y, c.liveHi.y, 1e-5f) << c.what;
        EXPECT_EQ(l.white, c.whiteLo != none) << c.what;
        if (l.white && c.whiteLo != none) {
            EXPECT_NEAR(l.whiteLo.x, c.whiteLo.x, 1e-5f) << c.what;
            EXPECT_NEAR(l.whiteLo.y, c.whiteLo.y, 1e-5f) << c.what;
            EXPECT_NEAR(l.whiteHi.x, c.whiteHi.x, 1e-5f) << c.what;
            EXPECT_NEAR(l.whiteHi.y, c.whiteHi.y, 1e-5f) << c.what;
        }
    }
    const SpriteTexels::Layout clear = texels.Split(uv(40, 8), uv(56, 24), {160, 160});
    EXPECT_FALSE(clear.liveHi.x > clear.liveLo.x) << "all clear: nothing live";
}

TEST_F(DrawListTest, ASpriteIsDrawnAsItsWhitePartInPlainColourAndTheRestLeftOutWhereItIsClear)
{
    const std::vector<uint8_t> px = QuadrantAtlas();
    SpriteTexels texels;
    texels.Update(64, 64, &px, 1);
    AtlasRegion half; // white, then clear
    half.uvMin = {8 / 64.0f, 8 / 64.0f};
    half.uvMax = {56 / 64.0f, 24 / 64.0f};
    half.size = {48, 16};
    m_sprites.regions["t/half"] = half;
    MakeCornerImage("Half", m_canvas->transform(), {0, 0}, {480, 160})->SetSprite("t/half");
    m_list.SetTexels(&texels);
    const UIDrawList& list = Build();
    // Ten pixels a texel: the white reaches to texel 31 (pixel 230), what is not clear
    // is read up to texel 33 (pixel 250).
    ASSERT_EQ(list.commands().size(), 2u);
    EXPECT_EQ(list.commands()[0].mode, UIDrawMode::SpriteMagnified);
    EXPECT_EQ(list.commands()[1].mode, UIDrawMode::Solid);
    const std::vector<float> xs = Distinct(0);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[1], 230.0f, 1e-3f);
    EXPECT_NEAR(xs[2], 250.0f, 1e-3f);
    EXPECT_NEAR(ListArea(list), 250.0f * 160.0f, 1e-2f);
    for (const UIVertex& v : list.vertices()) // the uvs follow the pieces
        EXPECT_NEAR(v.uv.x * 64.0f, 8.0f + v.position.x / 10.0f, 1e-3f);
    ASSERT_EQ(list.opaqueRects().size(), 1u) << "the white part";
    EXPECT_EQ(list.opaqueRects()[0], glm::vec4(0, 0, 230, 160));
}

TEST_F(DrawListTest, TrianglesGatherByModeWithoutPassingWhatTheyOverlap)
{
    const std::vector<uint8_t> px = QuadrantAtlas();
    SpriteTexels texels;
    texels.Update(64, 64, &px, 1);
    const auto region = [](float x, float y) {
        AtlasRegion r;
        r.uvMin = {x / 64.0f, y / 64.0f};
        r.uvMax = {(x + 16) / 64.0f, (y + 16) / 64.0f};
        r.size = {16, 16};
        return r;
    };
    m_sprites.regions["t/white"] = region(8, 8);
    m_sprites.regions["t/clear"] = region(40, 8);
    m_sprites.regions["t/pattern"] = region(40, 40);
    const struct {
        const char* name;
        const char* sprite;
        glm::vec2 corner;
    } images[] = {
        {"A", "t/pattern", {0, 0}},     {"B", "t/white", {50, 50}}, {"C", "t/pattern", {400, 400}},
        {"D", "t/pattern", {120, 120}}, {"E", "t/clear", {600, 600}},
    };
    for (const auto& i : images)
        MakeCornerImage(i.name, m_canvas->transform(), i.corner, {100, 100})->SetSprite(i.sprite);
    m_list.SetTexels(&texels);
    const UIDrawList& list = Build();
    // A and C (apart from B) in one call, A as the two pieces of it around B; B, white,
    // as a plain colour over A; D over B after it; E, all clear, not at all. The sprites,
    // magnified, read level 0 only.
    ASSERT_EQ(list.commands().size(), 3u);
    const UIDrawMode modes[3] = {UIDrawMode::SpriteMagnified, UIDrawMode::Solid, UIDrawMode::SpriteMagnified};
    const float firstX[3] = {0, 50, 120};
    for (size_t c = 0; c < 3; ++c) {
        const UIDrawCommand& command = list.commands()[c];
        EXPECT_EQ(command.mode, modes[c]) << c;
        EXPECT_EQ(command.indexCount, c == 0 ? 18u : 6u) << c;
        float lo = 1e9f;
        for (uint32_t i = 0; i < command.indexCount; ++i) {
            const UIVertex& v = list.vertices()[list.indices()[command.firstIndex + i]];
            EXPECT_EQ(v.mode, static_cast<uint8_t>(modes[c])) << c;
            lo = std::min(lo, v.position.x);
        }
        EXPECT_EQ(lo, firstX[c]) << c;
    }
    EXPECT_EQ(list.vertices().size(), 24u) << "A's pieces after the rest";
    EXPECT_NEAR(ListArea(list), 4 * 100 * 100 - 50 * 50, 1e-2f) << "not A under B";

    m_list.SetTexels(nullptr); // nothing known: every sprite samples, in one call
    Build();
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].indexCount, 30u);
}

TEST_F(DrawListTest, OpaquePlainColourIsACommandOfItsOwnThatNeedsNoBlending)
{
    Transform& root = m_canvas->transform();
    MakeCornerImage("Solid", root, {0, 0}, {100, 100})->SetColor({0, 0, 1, 1});
    MakeCornerImage("Faint", root, {200, 0}, {100, 100})->SetColor({0, 0, 1, 0.5f});
    MakeCornerImage("Solid2", root, {400, 0}, {100, 100})->SetColor({1, 0, 0, 1});
    MakeCornerImage("Sprite", root, {600, 0}, {100, 100})->SetSprite("ui/plain");
    const UIDrawList& list = Build();
    ASSERT_EQ(list.commands().size(), 3u);
    uint32_t opaque = 0;
    for (const UIDrawCommand& c : list.commands()) {
        EXPECT_TRUE(!c.opaque || c.mode == UIDrawMode::Solid);
        opaque += c.opaque ? c.indexCount : 0;
    }
    EXPECT_EQ(opaque, 12u) << "the two of alpha 1, together";
}

TEST_F(DrawListTest, OpaqueRectanglesHideWhatLiesWhollyUnderThem)
{
    const std::vector<uint8_t> px = QuadrantAtlas();
    SpriteTexels texels;
    texels.Update(64, 64, &px, 1);
    AtlasRegion red, pattern;
    red.uvMin = {8 / 64.0f, 40 / 64.0f};
    red.uvMax = {24 / 64.0f, 56 / 64.0f};
    pattern.uvMin = {40 / 64.0f, 40 / 64.0f};
    pattern.uvMax = {56 / 64.0f, 56 / 64.0f};
    red.size = pattern.size = {16, 16};
    m_sprites.regions["t/red"] = red;
    m_sprites.regions["t/pattern"] = pattern;
    Transform& root = m_canvas->transform();
    MakeCornerImage("Under", root, {60, 60}, {20, 20})->SetSprite("t/pattern");       // wholly under the panel
    MakeCornerImage("Beside", root, {140, 60}, {40, 20})->SetSprite("t/pattern");     // half out of it
    MakeCornerImage("Panel", root, {50, 50}, {100, 100})->SetSprite("t/red");          // opaque texels
    MakeCornerImage("Plain", root, {400, 400}, {10, 10})->SetColor({0, 0, 1, 1});      // opaque colour
    MakeCornerImage("Faint", root, {500, 500}, {10, 10})->SetColor({0, 0, 1, 0.5f});  // not opaque
    MakeCornerImage("Over", root, {60, 60}, {20, 20})->SetSprite("t/pattern");        // on top: drawn
    m_list.SetTexels(&texels);
    const UIDrawList& list = Build();
    ASSERT_EQ(list.opaqueRects().size(), 2u);
    EXPECT_EQ(list.opaqueRects()[0], glm::vec4(50, 50, 150, 150));
    EXPECT_EQ(list.opaqueRects()[1], glm::vec4(400, 400, 410, 410));
    uint32_t drawn = 0;
    for (const UIDrawCommand& c : list.commands())
        drawn += c.indexCount;
    EXPECT_EQ(drawn, 5u * 6u) << "all but the image under the panel";
}
