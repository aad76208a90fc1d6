// The interface drawn by the GL back end: images where their rectangles are, text ink
// inside its label, canvas-group alpha blending, a page fading in and out, and video
// frames in raw images.
#include "GLTestSupport.h"

#include "engine/render/gl/GLInterfaceRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/draw/FontAtlas.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoTextures.h"
#include "tools/promovideo/Mp4Writer.h"
#include "ui/RadiusRaycaster.h"
#include "ui/UIPage.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

using namespace eng;
using namespace gltest;

namespace {

// Two sprites in an 8x4 texture: the left half red, the right half green (premultiplied),
// their regions half a texel inside, as an atlas pads its sprites.
class TestSprites final : public UISpriteSource {
public:
    // Each row holds four red texels, then four green ones. Red's region runs from 0.5 to 3.5
    // texels, hence its width of 3; the half texel left on each side keeps linear filtering from
    // mixing in the neighbouring colour.
    TestSprites()
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool red = x < 4;
                pixels.insert(pixels.end(), {uint8_t(red ? 255 : 0), uint8_t(red ? 0 : 255), 0, 255});
            }
        AtlasRegion r;
        r.uvMin = {0.5f / 8, 0.0f};
        r.uvMax = {3.5f / 8, 1.0f};
        r.size = {3, 4};
        regions["red"] = r;
        r.uvMin = {4.5f / 8, 0.0f};
        r.uvMax = {7.5f / 8, 1.0f};
        regions["green"] = r;
    }
    // The map is keyed by std::string, so the view is copied for the lookup. The result points
    // into the map and is null for an unknown name.
    const AtlasRegion* Find(std::string_view name) const override
    {
        const auto it = regions.find(std::string(name));
        return it == regions.end() ? nullptr : &it->second;
    }
    const AtlasRegion& White() const override { return white; }
    const std::vector<std::string>& inlineSprites() const override { return names; }

    std::vector<uint8_t> pixels;
    std::map<std::string, AtlasRegion> regions;
    AtlasRegion white;
    std::vector<std::string> names;
};

class InterfaceRenderTest : public GLTest {
protected:
    static constexpr Rgb BACKGROUND{51, 77, 128}; // the plain sky

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        PlainSky();
        MakeCamera();
        std::string error;
        m_ui = GLInterfaceRenderer::Create(error);
        ASSERT_TRUE(m_ui) << error;
        m_fontLoaded = m_font.Load(FontAtlas::ConfiguredPaths(), error);
        if (m_fontLoaded)
            FontMetrics::SetCurrent(&m_font);
        GLInterfaceRenderer::Sources sources;
        sources.sprites = &m_sprites;
        sources.spriteImage = [this](int, int) { return UITextureImage{8, 4, &m_sprites.pixels, 1}; };
        sources.font = m_fontLoaded ? &m_font : nullptr;
        m_ui->SetSources(std::move(sources));
        m_ui->Install(*m_gl);
    }
    void TearDown() override
    {
        if (m_gl)
            m_gl->SetInterfacePass(nullptr);
        Engine::ResetAll();
        m_ui.reset();
        FontMetrics::SetCurrent(nullptr);
        GLTest::TearDown();
    }

    // An overlay canvas in screen pixels (scale 1).
    static Canvas* MakeCanvas(const std::string& name)
    {
        RectTransform* rt = RectTransform::Create(name);
        auto* canvas = rt->gameObject().AddComponent<Canvas>();
        canvas->SetScaleFactor(1.0f);
        return canvas;
    }
    // A rectangle by its bottom-left corner and size, in the parent's units.
    template <class G> static G* Make(const std::string& name, Transform& parent, glm::vec2 corner, glm::vec2 size)
    {
        RectTransform* rt = RectTransform::Create(name, &parent);
        rt->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
        rt->SetPivot(glm::vec2(0.0f));
        rt->SetAnchoredPosition(corner);
        rt->SetSizeDelta(size);
        return rt->gameObject().AddComponent<G>();
    }
    static bool IsBackground(const Rgb& c)
    {
        return std::abs(c.r - BACKGROUND.r) <= 2 && std::abs(c.g - BACKGROUND.g) <= 2 && std::abs(c.b - BACKGROUND.b) <= 2;
    }
    // The whole window, RGBA rows bottom-up.
    static std::vector<uint8_t> ReadScreen()
    {
        std::vector<uint8_t> px(static_cast<size_t>(WIDTH * HEIGHT * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Pixels of a screen rectangle that differ from the background.
    static int Ink(int x0, int y0, int x1, int y1)
    {
        std::vector<uint8_t> px(static_cast<size_t>((x1 - x0) * (y1 - y0) * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            n += IsBackground({px[i], px[i + 1], px[i + 2]}) ? 0 : 1;
        return n;
    }

    std::unique_ptr<GLInterfaceRenderer> m_ui;
    TestSprites m_sprites;
    FontAtlas m_font;
    bool m_fontLoaded = false;
};

TEST_F(InterfaceRenderTest, ImagesCoverTheirRectanglesInOneDrawCallPerMode)
{
    Frame();
    const Rgb sky = Pixel(WIDTH / 2, HEIGHT / 2);
    ASSERT_TRUE(IsBackground(sky)) << sky;

    Canvas* canvas = MakeCanvas("Canvas");
    Make<Image>("Red", canvas->transform(), {100, 200}, {120, 80})->SetSprite("red");
    Make<Image>("Green", canvas->transform(), {300, 200}, {60, 60})->SetSprite("green");
    Make<Image>("Plain", canvas->transform(), {100, 600}, {50, 50})->SetColor({0, 0, 1, 1});
    Frame();
    const struct {
        int x, y;
        Rgb expected;
    } probes[] = {
        {102, 202, {255, 0, 0}}, {160, 240, {255, 0, 0}}, {217, 277, {255, 0, 0}}, // corners and middle
        {330, 230, {0, 255, 0}}, {125, 625, {0, 0, 255}},
        {97, 240, BACKGROUND},   {223, 240, BACKGROUND}, {160, 197, BACKGROUND}, {160, 283, BACKGROUND},
    };
    for (const auto& p : probes) {
        const Rgb c = Pixel(p.x, p.y);
        EXPECT_NEAR(c.r, p.expected.r, 3) << p.x << "," << p.y << " " << c;
        EXPECT_NEAR(c.g, p.expected.g, 3) << p.x << "," << p.y << " " << c;
        EXPECT_NEAR(c.b, p.expected.b, 3) << p.x << "," << p.y << " " << c;
    }
    EXPECT_EQ(m_ui->stats().drawCalls, 2); // the sprites, then the plain colour
    EXPECT_EQ(m_ui->stats().triangles, 6);
}

// A sprite source that redraws its texture with the sprites in other places (an atlas
// drawn again at another scale after a resize) is drawn from the new places on the frame
// it changes, not one frame later from the old ones.
TEST_F(InterfaceRenderTest, SpritesRedrawnElsewhereAreDrawnFromTheirNewPlaces)
{
    uint32_t version = 1;
    bool redraw = false;
    GLInterfaceRenderer::Sources sources;
    sources.sprites = &m_sprites;
    sources.spriteImage = [&](int, int) {
        if (redraw) { // the halves swap places, and the regions with them
            redraw = false;
            for (size_t i = 0; i < m_sprites.pixels.size(); i += 4)
                std::swap(m_sprites.pixels[i], m_sprites.pixels[i + 1]);
            std::swap(m_sprites.regions["red"], m_sprites.regions["green"]);
            ++version;
        }
        return UITextureImage{8, 4, &m_sprites.pixels, version};
    };
    m_ui->SetSources(std::move(sources));
    Canvas* canvas = MakeCanvas("Canvas");
    Make<Image>("Red", canvas->transform(), {100, 200}, {120, 80})->SetSprite("red");
    Frame();
    EXPECT_NEAR(Pixel(160, 240).r, 255, 3);
    redraw = true;
    Frame();
    const Rgb c = Pixel(160, 240);
    EXPECT_NEAR(c.r, 255, 3) << c;
    EXPECT_NEAR(c.g, 0, 3) << c;
}

// Sprites drawn as pieces (the white part in plain colour, the clear part left out, what a
// later opaque part paints over left out) give the pixels of the same sprites drawn
// whole, sampled everywhere, at any scale.
TEST_F(InterfaceRenderTest, SpritesDrawnInPiecesLookAsDrawnWhole)
{
    // 32x16: a grey ramp, white, a translucent pattern, clear (premultiplied).
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (x < 4)
                pixels.insert(pixels.end(), {uint8_t(60 * x), uint8_t(60 * x), uint8_t(60 * x), 255});
            else if (x < 20)
                pixels.insert(pixels.end(), {255, 255, 255, 255});
            else if (x < 24)
                pixels.insert(pixels.end(), {uint8_t(8 * y), 0, uint8_t(20 * (x - 20)), 128});
            else
                pixels.insert(pixels.end(), {0, 0, 0, 0});
        }
    AtlasRegion all;
    all.uvMin = glm::vec2(0.0f);
    all.uvMax = glm::vec2(1.0f);
    all.size = {32, 16};
    m_sprites.regions["strip"] = all;
    uint32_t version = 1;
    GLInterfaceRenderer::Sources sources;
    sources.sprites = &m_sprites;
    sources.spriteImage = [&](int, int) {
        // Version 2 is the same texture with its pixels gone: nothing is known of them.
        return UITextureImage{32, 16, version == 1 ? &pixels : nullptr, version};
    };
    m_ui->SetSources(std::move(sources));
    Canvas* canvas = MakeCanvas("Canvas");
    const struct {
        glm::vec2 corner, size;
        glm::vec4 colour;
    } images[] = {
        {{10.3f, 20.6f}, {256.0f, 128.0f}, glm::vec4(1.0f)},          // magnified 8 times
        {{300.0f, 20.0f}, {32.0f, 16.0f}, glm::vec4(1.0f)},           // 1:1
        {{300.5f, 60.25f}, {211.7f, 40.3f}, {1.0f, 0.6f, 0.2f, 0.8f}}, // stretched unevenly, tinted
        {{5.5f, 250.5f}, {300.0f, 160.0f}, {0.9f, 0.9f, 0.9f, 0.9f}}, // partly under the next one's white
        {{20.0f, 300.0f}, {480.0f, 500.0f}, {0.3f, 0.9f, 0.5f, 1.0f}}, // magnified, over the others
        {{40.0f, 850.0f}, {24.0f, 12.0f}, glm::vec4(1.0f)},           // minified
    };
    for (const auto& i : images) {
        Image* image = Make<Image>("Strip", canvas->transform(), i.corner, i.size);
        image->SetSprite("strip");
        image->SetColor(i.colour);
    }
    Frame();
    const int pieces = m_ui->stats().triangles;
    const std::vector<uint8_t> split = ReadScreen();
    version = 2;
    Frame();
    EXPECT_LT(m_ui->stats().triangles, pieces) << "whole quads, fewer triangles";
    const std::vector<uint8_t> whole = ReadScreen();
    int off = 0, offByOne = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const int d = std::abs(int(split[i]) - int(whole[i]));
        offByOne += d == 1 ? 1 : 0;
        if (d > 1 && ++off <= 5)
            ADD_FAILURE() << "pixel " << (i / 4) % WIDTH << "," << (i / 4) / WIDTH << " channel " << i % 4 << ": "
                          << int(split[i]) << " instead of " << int(whole[i]);
    }
    EXPECT_EQ(off, 0);
    EXPECT_LT(offByOne, 50) << "rounding of the pieces' uvs, at most";
}

TEST_F(InterfaceRenderTest, TextInksInsideItsLabelOnly)
{
    if (!m_fontLoaded)
        GTEST_SKIP() << "no font on this machine";
    Canvas* canvas = MakeCanvas("Canvas");
    Text* label = Make<Text>("Label", canvas->transform(), {100, 400}, {340, 80});
    label->SetText("TAP TO PLAY");
    label->SetFontSize(48.0f);
    label->SetAlignment(TextAnchor::MiddleCenter);
    Frame();
    const int inside = Ink(100, 400, 440, 480);
    // The label's box has 27200 pixels, so the ink must lie between about 7 % and half of it.
    EXPECT_GT(inside, 2000) << "letters cover a good part of their box";
    EXPECT_LT(inside, 340 * 80 / 2) << "but not the whole of it";
    // The four bands around the label start 5 pixels away above and below, and 10 pixels away at
    // the sides.
    EXPECT_EQ(Ink(0, 300, WIDTH, 395), 0);
    EXPECT_EQ(Ink(0, 485, WIDTH, 600), 0);
    EXPECT_EQ(Ink(0, 400, 90, 480), 0);
    EXPECT_EQ(Ink(450, 400, WIDTH, 480), 0);
    // Anti-aliased edges: some pixels lie between ink and background.
    std::vector<uint8_t> row(340 * 4);
    // One row through the middle of the label, at half its height, crosses the letters' sides.
    glReadPixels(100, 440, 340, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    int partial = 0;
    for (size_t i = 0; i < row.size(); i += 4)
        partial += row[i] > BACKGROUND.r + 20 && row[i] < 235 ? 1 : 0;
    EXPECT_GT(partial, 0);
}

// A page's dim is drawn around the opaque panels over it, not under them: every pixel
// outside the panels is dimmed exactly once (no seam, no overlap along the cuts, at
// fractional edges), and the panels show their own colour.
TEST_F(InterfaceRenderTest, APlainQuadCutAroundLaterOpaquePanelsDimsEveryOtherPixelOnce)
{
    Canvas* canvas = MakeCanvas("Canvas");
    Make<Image>("Dim", canvas->transform(), {0, 0}, {WIDTH, HEIGHT})->SetColor({0, 0, 0, 0.5f});
    Frame();
    const std::vector<uint8_t> dimmed = ReadScreen(); // the sky's dither differs from pixel to pixel
    const struct {
        glm::vec2 corner, size;
        Rgb colour;
    } panels[] = {
        {{100.4f, 200.6f}, {200.3f, 300.5f}, {255, 0, 0}},
        {{250.7f, 450.2f}, {150.0f, 200.6f}, {0, 255, 0}}, // over the first and beside it
    };
    for (const auto& p : panels)
        Make<Image>("Panel", canvas->transform(), p.corner, p.size)
            ->SetColor({p.colour.r / 255.0f, p.colour.g / 255.0f, p.colour.b / 255.0f, 1.0f});
    Frame();
    EXPECT_GT(m_ui->stats().triangles, 6) << "the dim is drawn in pieces";
    const std::vector<uint8_t> px = ReadScreen();
    const auto at = [](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = &image[static_cast<size_t>((y * WIDTH + x) * 4)];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_FALSE(IsBackground(at(dimmed, 5, 5))) << at(dimmed, 5, 5);
    int wrong = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const glm::vec2 centre(x + 0.5f, y + 0.5f);
            Rgb expected = at(dimmed, x, y);
            for (const auto& p : panels)
                if (glm::all(glm::greaterThan(centre, p.corner)) && glm::all(glm::lessThan(centre, p.corner + p.size)))
                    expected = p.colour;
            const Rgb c = at(px, x, y);
            if ((c.r != expected.r || c.g != expected.g || c.b != expected.b) && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << ": " << c << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

// The sky is drawn only where the interface's opaque rectangles leave pixels: a panel
// over all but a strip at the top keeps the strip's pixels as they were, and one over
// the whole screen leaves the sky's call out (and the mask's, as the depth is cleared
// nearest under a panel that covers most of the screen).
TEST_F(InterfaceRenderTest, TheSkyLeavesOutWhatOpaquePanelsCover)
{
    Canvas* canvas = MakeCanvas("Canvas");
    Image* panel = Make<Image>("Panel", canvas->transform(), {0, 0}, {WIDTH, HEIGHT - 10.5f});
    panel->SetColor({1, 0, 0, 0}); // not opaque: the sky everywhere
    Frame();
    const std::vector<uint8_t> sky = ReadScreen();
    panel->SetColor({1, 0, 0, 1});
    Frame();
    const int strip = m_gl->frameStats().drawCalls;
    const std::vector<uint8_t> px = ReadScreen();
    int wrong = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const size_t i = static_cast<size_t>((y * WIDTH + x) * 4);
            const bool covered = y + 0.5f < HEIGHT - 10.5f;
            const Rgb expected = covered ? Rgb{255, 0, 0} : Rgb{sky[i], sky[i + 1], sky[i + 2]};
            if ((px[i] != expected.r || px[i + 1] != expected.g || px[i + 2] != expected.b) && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << ": " << Rgb{px[i], px[i + 1], px[i + 2]} << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
    panel->rectTransform()->SetSizeDelta({WIDTH, HEIGHT});
    Frame();
    EXPECT_EQ(m_gl->frameStats().drawCalls, strip - 2) << "no sky, and no mask: the clear set every depth nearest";
}

// Under an opaque panel the world draws only what shows around it: an item wholly
// covered is left out (once its program has been drawn), and every pixel outside the
// panel, its blob's rim reaching out from under the panel included, is what it was
// with the panel see-through.
TEST_F(InterfaceRenderTest, ItemsWhollyUnderAnOpaquePanelAreLeftOutAndTheirBlobsStillShow)
{
    Camera* cam = Camera::allCameras().front();
    cam->transform().SetPosition({0, 4, -6});
    cam->transform().SetEulerAngles({35, 0, 0});
    RenderSettings& s = RenderSettings::Current();
    s.ground = true;
    s.shadows = true;
    s.groundColour = {0.5f, 0.8f, 0.4f};
    MeshRenderer* hidden =
        MakeObject("Hidden", BuildBox({1, 1, 1}), {0, 0.5f, 0}, {MakeMaterial("wood", {0.7f, 0.5f, 0.3f, 1}, Shading::Flat)}, true);
    MakeObject("Seen", BuildBox({1, 1, 1}), {2.5f, 0.5f, 0}, {MakeMaterial("stone", {0.5f, 0.5f, 0.6f, 1}, Shading::Flat)}, true);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 p = cam->WorldToScreenPoint({c & 1 ? 0.5f : -0.5f, c & 2 ? 1.0f : 0.0f, c & 4 ? 0.5f : -0.5f});
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    lo -= 1.5f;
    hi += 1.5f;
    const glm::vec3 rim = cam->WorldToScreenPoint({0, 0, -0.54f}); // on the blob, in front of the box
    ASSERT_LT(rim.y, lo.y) << "the blob reaches out below the panel";

    Canvas* canvas = MakeCanvas("Canvas");
    Image* panel = Make<Image>("Panel", canvas->transform(), lo, hi - lo);
    panel->SetColor({1, 0, 0, 0}); // see-through: nothing masked
    Frame();
    const std::vector<uint8_t> open = ReadScreen();
    const int drawn = m_gl->frameStats().meshDraws;
    const int blobs = m_gl->frameStats().shadows;
    panel->SetColor({1, 0, 0, 1});
    Frame();
    EXPECT_EQ(m_gl->frameStats().meshDraws, drawn - 1);
    EXPECT_EQ(m_gl->frameStats().shadows, blobs);
    const std::vector<uint8_t> px = ReadScreen();
    int wrong = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const size_t i = static_cast<size_t>((y * WIDTH + x) * 4);
            const bool covered = x + 0.5f > lo.x && x + 0.5f < hi.x && y + 0.5f > lo.y && y + 0.5f < hi.y;
            const Rgb expected = covered ? Rgb{255, 0, 0} : Rgb{open[i], open[i + 1], open[i + 2]};
            if ((px[i] != expected.r || px[i + 1] != expected.g || px[i + 2] != expected.b) && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << ": " << Rgb{px[i], px[i + 1], px[i + 2]} << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
    const Rgb shade = Pixel(static_cast<int>(rim.x), static_cast<int>(rim.y));
    const Rgb ground = Pixel(static_cast<int>(rim.x) - 150, static_cast<int>(rim.y));
    EXPECT_LT(shade.Sum(), ground.Sum() - 15) << shade << " vs " << ground;

    // A panel over most of the screen (the depth is then cleared nearest and set back
    // around it): the ring's pixels are still the open view's.
    panel->rectTransform()->SetAnchoredPosition({40.25f, 60.3f});
    panel->rectTransform()->SetSizeDelta({WIDTH - 80.5f, HEIGHT - 100.55f});
    Frame();
    const std::vector<uint8_t> ring = ReadScreen();
    wrong = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const size_t i = static_cast<size_t>((y * WIDTH + x) * 4);
            const bool covered = x + 0.5f > 40.25f && x + 0.5f < WIDTH - 40.25f && y + 0.5f > 60.3f && y + 0.5f < HEIGHT - 40.25f;
            const Rgb expected = covered ? Rgb{255, 0, 0} : Rgb{open[i], open[i + 1], open[i + 2]};
            if ((ring[i] != expected.r || ring[i + 1] != expected.g || ring[i + 2] != expected.b) && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << ": " << Rgb{ring[i], ring[i + 1], ring[i + 2]} << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
    panel->rectTransform()->SetAnchoredPosition(lo);
    panel->rectTransform()->SetSizeDelta(hi - lo);

    hidden->transform().SetPosition({1.0f, 0.5f, 0}); // half out: drawn again
    Frame();
    EXPECT_EQ(m_gl->frameStats().meshDraws, drawn);
}

TEST_F(InterfaceRenderTest, CanvasGroupAtHalfAlphaBlendsHalfWay)
{
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Make<Image>("White", canvas->transform(), {0, 0}, {WIDTH, HEIGHT});
    Frame();
    const Rgb c = Pixel(WIDTH / 2, HEIGHT / 2);
    // White at half alpha lands midway: (255 + 51) / 2 = 153 for red, and likewise 166 and 191 for
    // green and blue.
    EXPECT_NEAR(c.r, (255 + BACKGROUND.r) / 2, 3) << c;
    EXPECT_NEAR(c.g, (255 + BACKGROUND.g) / 2, 3) << c;
    EXPECT_NEAR(c.b, (255 + BACKGROUND.b) / 2, 3) << c;
}

TEST_F(InterfaceRenderTest, PageBrightnessFollowsItsFadeInAndOut)
{
    RectTransform* root = RectTransform::Create("Page");
    GameObject& go = root->gameObject();
    go.AddComponent<Canvas>();
    go.AddComponent<CanvasScaler>();
    go.AddComponent<CanvasGroup>();
    go.AddComponent<RadiusRaycaster>();
    RectTransform* panel = RectTransform::Create("Panel", root);
    // Anchored to all four corners with no extra size, the panel always fills the page.
    panel->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    panel->SetSizeDelta(glm::vec2(0.0f));
    panel->gameObject().AddComponent<Image>();
    UIPage* page = go.AddComponent<UIPage>();
    // Merely adding the page must show nothing; it appears only after Enable(true).
    Frame();
    EXPECT_TRUE(IsBackground(Pixel(WIDTH / 2, HEIGHT / 2)));

    page->Enable(true);
    int last = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        const int r = Pixel(WIDTH / 2, HEIGHT / 2).r;
        // Brightness may drop by one step between frames, which allows for rounding but not for
        // flicker.
        EXPECT_GE(r, last - 1) << "frame " << i;
        last = r;
        if (i == 3) {
            EXPECT_LT(r, 250) << "half way in, still blending";
        }
    }
    EXPECT_GE(last, 250);

    page->Enable(false);
    // The value carried over from the fade-in is at least 250, so the first frame of the fade-out
    // is compared with a fully shown page.
    for (int i = 0; i < 60; ++i) {
        Frame();
        const int r = Pixel(WIDTH / 2, HEIGHT / 2).r;
        EXPECT_LE(r, last + 1) << "frame " << i;
        last = r;
    }
    // The page switches its own object off once it has faded, without destroying it, so the
    // reference is still valid here.
    EXPECT_FALSE(go.activeSelf());
    EXPECT_TRUE(IsBackground(Pixel(WIDTH / 2, HEIGHT / 2)));
}

TEST_F(InterfaceRenderTest, AVideoFrameShowsUprightInItsRawImageUnderWhatIsDrawnAfterIt)
{
    const std::string path = (std::filesystem::temp_directory_path() / "vantrel-ui-video.mp4").string();
    // Top half red, bottom half blue, so an upside-down picture shows.
    ASSERT_TRUE(promovideo::WriteVideo(path, 64, 48, 2, 10, [](int, int, int y) {
        return y < 24 ? glm::ivec3(230, 20, 20) : glm::ivec3(20, 20, 230);
    }));
    m_ui->SetExternalImages([](std::string_view name, UITextureImage& out) {
        const VideoTexture* v = VideoTextures::Find(name);
        if (!v)
            return false;
        out = UITextureImage{v->width, v->height, &v->rgba, v->version};
        return true;
    });
    Canvas* canvas = MakeCanvas("Canvas");
    auto* raw = Make<RawImage>("Video", canvas->transform(), {100, 300}, {320, 240});
    auto* player = raw->gameObject().AddComponent<VideoPlayer>();
    Make<Image>("Badge", canvas->transform(), {110, 310}, {40, 40})->SetSprite("green");
    Text* caption = m_fontLoaded ? Make<Text>("Caption", canvas->transform(), {100, 600}, {340, 80}) : nullptr;
    if (caption) {
        caption->SetText("TAP TO PLAY");
        caption->SetFontSize(48.0f);
        caption->SetAlignment(TextAnchor::MiddleCenter);
    }
    raw->SetTexture(player->texture());
    player->SetUrl(path);
    player->Play();
    for (int i = 0; i < 200 && player->framesShown() == 0; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Frame();
    ASSERT_GT(player->framesShown(), 0) << player->error();
    const Rgb top = Pixel(260, 480), bottom = Pixel(260, 360), badge = Pixel(130, 330);
    EXPECT_GT(top.r, 180) << top;
    EXPECT_LT(top.b, 80) << top;
    EXPECT_GT(bottom.b, 180) << bottom;
    EXPECT_LT(bottom.r, 80) << bottom;
    EXPECT_GT(badge.g, 200) << "drawn after the video, the badge is in front: " << badge;
    EXPECT_TRUE(IsBackground(Pixel(95, 360)));
    if (caption) { // its letters, from the font's unit still
        const int ink = Ink(100, 600, 440, 680);
        EXPECT_GT(ink, 2000);
        EXPECT_LT(ink, 340 * 80 / 2) << "text after the video is drawn as letters, not blocks";
    }
    EXPECT_EQ(m_ui->stats().drawCalls, caption ? 3 : 2); // the video, then the atlas: sprites, text
    std::filesystem::remove(path);
}

} // namespace
