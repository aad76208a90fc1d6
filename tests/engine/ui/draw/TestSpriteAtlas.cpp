#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/draw/SpriteAtlas.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace eng;

namespace {

// A throw-away asset folder with its own Sprites and Icons.
class TempAssets {
public:
    // The path depends only on the name, so what an interrupted run left there is removed first.
    // Two live instances with the same name would share, and delete, one folder.
    explicit TempAssets(const std::string& name) : m_root(fs::temp_directory_path() / ("vantrel_atlas_" + name))
    {
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    ~TempAssets() { fs::remove_all(m_root); }
    std::string root() const { return m_root.string(); }
    void Write(const std::string& rel, const std::string& text) const
    {
        // The relative path may name folders that do not exist yet, such as Sprites/ or Icons/.
        fs::create_directories((m_root / rel).parent_path());
        std::ofstream(m_root / rel, std::ios::binary) << text;
    }
    // Takes four bytes per pixel, top row first, with no gap between rows. The ASSERT leaves only
    // this helper when writing fails; the calling test goes on.
    void WritePng(const std::string& rel, int w, int h, const std::vector<uint8_t>& rgba) const
    {
        fs::create_directories((m_root / rel).parent_path());
        ASSERT_TRUE(stbi_write_png((m_root / rel).string().c_str(), w, h, 4, rgba.data(), w * 4));
    }

private:
    fs::path m_root;
};

// Captures error lines while alive.
class LogCapture {
public:
    // The sink holds this object's address, so the capture has to stay where it was made until its
    // destructor removes the sink. There is one sink at a time: a second capture would take over
    // from the first, and the end of either would stop both.
    LogCapture()
    {
        // The line arrives as a view, so it is copied into a string that lasts after the call.
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error)
                lines.emplace_back(line);
        });
    }
    ~LogCapture() { Log::SetSink(nullptr); }
    bool Has(const std::string& text) const
    {
        // Matches a part of a line, so the expected texts need not repeat any prefix the log puts
        // in front.
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

// Points to the red byte of one pixel; green, blue and alpha follow. Rows are stored bottom-up, so
// y counts from the bottom. The atlas must have been built with pixels, as a headless one has an
// empty array.
const uint8_t* PixelAt(const SpriteAtlas& atlas, int x, int y)
{
    return &atlas.pixels()[(static_cast<size_t>(y) * static_cast<size_t>(atlas.width()) + static_cast<size_t>(x)) * 4];
}

glm::ivec2 TexelOf(const SpriteAtlas& atlas, glm::vec2 uv)
{
    // Rounds because a coordinate times the page size can land slightly below the whole texel:
    // 129.9999 must give 130, and plain truncation would give 129.
    return glm::ivec2(glm::round(uv * glm::vec2(atlas.width(), atlas.height())));
}

class SpriteAtlasTest : public ::testing::Test {
protected:
    // The catalogue is global and filled by Build, so without clearing it a name from an earlier
    // test could still be found.
    void SetUp() override { SpriteCatalog::Clear(); }
    void TearDown() override { SpriteCatalog::Clear(); }
};

} // namespace

// The game's own art: every name the content uses is there, with the size and
// nine-slice border layout relies on, and the sprites do not overlap in the texture.
TEST_F(SpriteAtlasTest, GameSpritesAreCatalogued)
{
    SpriteAtlas atlas;
    // Made before the build, so that the first error line can be shown if the build fails.
    LogCapture log;
    ASSERT_TRUE(atlas.Build(Resources::AssetDir(), false)) << (log.lines.empty() ? "" : log.lines.front());

    struct Expect {
        const char* name;
        glm::vec2 size;
        glm::vec4 border;
    };
    // Opposite borders have to fit into the size together: bar_fill's 31 + 31 leave 2 of its 64
    // rows to stretch, and the ribbon's 112 + 112 leave 32 of its 256 columns.
    const Expect table[] = {
        {"ui/panel_rounded", {128, 128}, glm::vec4(48)},
        {"ui/button_rounded", {128, 128}, glm::vec4(46)},
        {"ui/bar_fill", {128, 64}, glm::vec4(31)},
        {"ui/target_ring", {256, 256}, glm::vec4(0)},
        {"ui/ribbon", {256, 128}, {112, 48, 112, 44}},
        {"ui/aim_marker", {128, 128}, glm::vec4(0)},
    };
    for (const Expect& e : table) {
        const SpriteInfo* info = SpriteCatalog::Find(e.name);
        ASSERT_NE(info, nullptr) << e.name;
        EXPECT_EQ(info->size, e.size) << e.name;
        EXPECT_EQ(info->border, e.border) << e.name;
        EXPECT_EQ(info->pivot, glm::vec2(0.5f)) << e.name;
        EXPECT_EQ(info->pixelsPerUnit, 100.0f) << e.name;
    }

    // Only the presence of these names is checked, not their size or border.
    const char* used[] = {"ui/white", "ui/clear", "ui/panel_shadow", "ui/circle", "ui/dot", "ui/target_fill", "ui/perfect_ring",
                          "ui/lock", "ui/heart", "ui/cross", "ui/bar_back", "ui/bar_glow", "ui/arrow", "ui/line", "ui/icon_video",
                          "ui/diamond", "ui/icon_gem", "ui/tut_hand", "ui/map_1", "ui/map_2", "ui/aim_marker_0", "ui/aim_marker_11",
                          "ui/tick", "ui/question", "ui/icon_settings", "ui/icon_sound", "ui/icon_vibrate", "ui/icon_off",
                          "ui/icon_star", "ui/icon_trophy", "ui/icon_swap", "ui/icon_skins", "ui/icon_bottle", "ui/icon_character",
                          "ui/icon_back", "ui/icon_gift", "ui/icon_dice", "ui/icon_home", "ui/badge", "ui/tab", "ui/cell_frame",
                          "ui/cell_selected", "ui/glow", "ui/rays", "ui/gradient_v", "ui/vignette", "ui/confetti"};
    for (const char* name : used)
        EXPECT_NE(atlas.Find(name), nullptr) << name;
    ASSERT_FALSE(atlas.inlineSprites().empty());
    // The first inline sprite is the one that <sprite=0> shows in a text.
    EXPECT_EQ(atlas.inlineSprites()[0], "ui/diamond");

    // Regions, padding included, lie inside the page and apart from each other.
    const glm::vec2 page(atlas.width(), atlas.height());
    std::vector<std::pair<glm::vec2, glm::vec2>> boxes;
    for (const std::string& name : atlas.Names()) {
        const AtlasRegion* r = atlas.Find(name);
        if (name == "ui/aim_marker")
            continue; // an alias shares the region of its sprite
        const glm::vec2 pad(SpriteAtlas::PADDING);
        // Texture coordinates times the page size give texels again, and the padding widens the
        // box on all four sides.
        boxes.emplace_back(r->uvMin * page - pad, r->uvMax * page + pad);
        EXPECT_GE(boxes.back().first.x, 0.0f) << name;
        EXPECT_GE(boxes.back().first.y, 0.0f) << name;
        EXPECT_LE(boxes.back().second.x, page.x) << name;
        EXPECT_LE(boxes.back().second.y, page.y) << name;
        // Texture coordinates of a page that is not a power of two high are not exact.
        const glm::vec2 spanned = (r->uvMax - r->uvMin) * page;
        // On a page 1536 high a coordinate is a fraction of 1536, which a float cannot always hold
        // exactly, hence the tolerance.
        EXPECT_NEAR(spanned.x, static_cast<float>(r->size.x), 1e-3f) << name;
        EXPECT_NEAR(spanned.y, static_cast<float>(r->size.y), 1e-3f) << name;
    }
    // Compares each pair once. The indices in the failure message count the boxes, not the names,
    // because the alias was left out.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            // Two boxes are apart if one ends before the other begins on at least one axis. Equal
            // values count as apart, so padded regions may touch but not share a texel.
            const bool apart = boxes[i].second.x <= boxes[j].first.x || boxes[j].second.x <= boxes[i].first.x ||
                               boxes[i].second.y <= boxes[j].first.y || boxes[j].second.y <= boxes[i].first.y;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
}

// Headless builds give the same layout as drawn ones; the drawn page is premultiplied,
// a power of two wide and a whole number of 256-row bands high (2048x1536 is a page
// size), and filtering at a sprite's edge never reads a neighbour.
TEST_F(SpriteAtlasTest, PixelsMatchHeadlessLayout)
{
    SpriteAtlas headless;
    ASSERT_TRUE(headless.Build(Resources::AssetDir(), false));
    EXPECT_TRUE(headless.pixels().empty());
    // A copy and not a pointer, because the drawn build below writes to the same catalogue.
    const SpriteInfo panelHeadless = *SpriteCatalog::Find("ui/panel_rounded");

    SpriteAtlas drawn;
    ASSERT_TRUE(drawn.Build(Resources::AssetDir(), true));
    EXPECT_EQ(drawn.width(), headless.width());
    EXPECT_EQ(drawn.height(), headless.height());
    EXPECT_EQ(drawn.Names(), headless.Names());
    for (const std::string& name : drawn.Names()) {
        EXPECT_EQ(drawn.Find(name)->uvMin, headless.Find(name)->uvMin) << name;
        EXPECT_EQ(drawn.Find(name)->size, headless.Find(name)->size) << name;
    }
    EXPECT_EQ(SpriteCatalog::Find("ui/panel_rounded")->border, panelHeadless.border);

    const int w = drawn.width();
    const int h = drawn.height();
    // A power of two has one bit set, so it shares none with the number below it: 2048 & 2047 is
    // 0, while 1536 & 1535 is 1024.
    EXPECT_EQ(w & (w - 1), 0);
    EXPECT_EQ(h % 256, 0);
    EXPECT_LE(w, SpriteAtlas::MAX_SIZE);
    // An ASSERT, since the loops below index the array by this size.
    ASSERT_EQ(drawn.pixels().size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Premultiplied colour cannot exceed its alpha. Misses are counted and checked once; a
    // 2048x1536 page has over nine million colour bytes, and a check for each could flood the
    // output.
    size_t bad = 0;
    for (size_t i = 0; i < drawn.pixels().size(); i += 4)
        for (int c = 0; c < 3; ++c)
            bad += drawn.pixels()[i + static_cast<size_t>(c)] > drawn.pixels()[i + 3];
    EXPECT_EQ(bad, 0u) << "colour above alpha";

    // The white block is white out to its padding.
    const glm::ivec2 white = TexelOf(drawn, drawn.White().uvMin);
    // The block is 4x4 texels, so the loop runs from the padding before it to the padding after
    // it. Filtering between any of these texels gives pure white.
    for (int y = -SpriteAtlas::PADDING; y < 4 + SpriteAtlas::PADDING; ++y)
        for (int x = -SpriteAtlas::PADDING; x < 4 + SpriteAtlas::PADDING; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(PixelAt(drawn, white.x + x, white.y + y)[c], 255);

    // An opaque-edged sprite repeats its edge into the padding; the centre of a disc is
    // solid and its corner empty.
    const AtlasRegion* plain = drawn.Find("ui/white");
    const glm::ivec2 p = TexelOf(drawn, plain->uvMin);
    // These two texels lie one and two columns left of the sprite, inside its padding. If they
    // were empty, filtering would fade the sprite's edge.
    EXPECT_EQ(PixelAt(drawn, p.x - 1, p.y - 1)[3], 255);
    EXPECT_EQ(PixelAt(drawn, p.x - 2, p.y + 3)[3], 255);
    const AtlasRegion* disc = drawn.Find("ui/circle");
    const glm::ivec2 d = TexelOf(drawn, disc->uvMin);
    EXPECT_EQ(PixelAt(drawn, d.x + 64, d.y + 64)[3], 255);
    EXPECT_EQ(PixelAt(drawn, d.x, d.y)[3], 0);
    // Rows run bottom-up: the button's darker lip is at the bottom of its region.
    const AtlasRegion* button = drawn.Find("ui/button_rounded");
    const glm::ivec2 b = TexelOf(drawn, button->uvMin);
    // Three rows above the bottom the red is darker than 200, and near the top of the 128 rows it
    // is full. A page stored top-down would swap the two.
    EXPECT_LT(PixelAt(drawn, b.x + 64, b.y + 3)[0], 200);
    EXPECT_EQ(PixelAt(drawn, b.x + 64, b.y + 124)[0], 255);
    EXPECT_GT(drawn.version(), 0u);
}

// Drawn for a screen that shows the canvas at half size, the atlas holds a quarter of
// the pixels, the catalog is unchanged, and each sprite is the area average of its
// full-size picture (what the mipmap of the full-size atlas showed at that size).
TEST_F(SpriteAtlasTest, ScaledAtlasAveragesTheFullSizeArt)
{
    SpriteAtlas full;
    ASSERT_TRUE(full.Build(Resources::AssetDir(), true));
    const SpriteInfo panel = *SpriteCatalog::Find("ui/panel_rounded");
    SpriteAtlas half;
    ASSERT_TRUE(half.Build(Resources::AssetDir(), true, 0.5f));
    EXPECT_EQ(half.pixelScale(), 0.5f);
    EXPECT_LE(static_cast<long>(half.width()) * half.height(), static_cast<long>(full.width()) * full.height() * 3 / 10);
    EXPECT_EQ(half.Names(), full.Names());
    EXPECT_EQ(SpriteCatalog::Find("ui/panel_rounded")->size, panel.size);
    EXPECT_EQ(SpriteCatalog::Find("ui/panel_rounded")->border, panel.border);

    for (const char* name : {"ui/circle", "ui/button_rounded", "ui/diamond", "ui/panel_rounded", "icon_char_1"}) {
        const AtlasRegion* a = full.Find(name);
        const AtlasRegion* b = half.Find(name);
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(b->size, a->size) << name;
        const glm::ivec2 fa = TexelOf(full, a->uvMin);
        const glm::ivec2 hb = TexelOf(half, b->uvMin);
        const glm::ivec2 extent = TexelOf(half, b->uvMax) - hb;
        EXPECT_EQ(extent, (a->size + 1) / 2) << name;
        int worst = 0;
        for (int y = 0; y < a->size.y / 2; ++y)
            for (int x = 0; x < a->size.x / 2; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += PixelAt(full, fa.x + 2 * x + k % 2, fa.y + 2 * y + k / 2)[c];
                    worst = std::max(worst, std::abs(PixelAt(half, hb.x + x, hb.y + y)[c] - (sum + 2) / 4));
                }
        EXPECT_LE(worst, 1) << name;
    }
}

TEST(SpriteAtlasScale, FollowsTheSurfaceInEighths)
{
    struct Case {
        int width, height;
        float scale;
    } cases[] = {{540, 960, 0.5f}, {1080, 1920, 1.0f}, {720, 1280, 0.75f}, {1440, 2560, 1.0f},
                 {200, 300, 0.25f}, {600, 960, 0.625f}, {0, 0, 0.25f}};
    for (const Case& c : cases)
        EXPECT_EQ(SpriteAtlas::ScaleFor(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST_F(SpriteAtlasTest, RunTimeBorderNamesFindTheirBase)
{
    TempAssets assets("border");
    // The border of 8 here differs from the numbers in the names looked up below, so it shows
    // which one the region keeps.
    assets.Write("Sprites/a.json", R"({"inline": ["ui/panel"], "sprites": [{"name": "ui/panel", "size": [64, 32], "border": 8, "layers": [{"color": "#FFF"}]}]})");
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.Build(assets.root(), false));
    const AtlasRegion* base = atlas.Find("ui/panel");
    ASSERT_NE(base, nullptr);
    // The part from # on is ignored in the lookup: the result is the very same region, not a copy
    // with another border. Its border stays 8, and callers that want 10,12,10,12 cannot take it
    // from here.
    EXPECT_EQ(atlas.Find("ui/panel#10,12,10,12"), base);
    EXPECT_EQ(atlas.Find("ui/panel#"), base);
    // A suffix does not help an unknown base name, and an empty name finds nothing either.
    EXPECT_EQ(atlas.Find("ui/none#1,2,3,4"), nullptr);
    EXPECT_EQ(atlas.Find(""), nullptr);
    EXPECT_EQ(base->border, glm::vec4(8));
}

// A broken sprite is one error line naming the file and the sprite; the others build.
TEST_F(SpriteAtlasTest, BrokenSpritesAreReportedAndSkipped)
{
    TempAssets assets("broken");
    // The order of the entries matters: the first ui/good is the valid one, and the entry without
    // a name is reported as sprite 8, counted from 0. In ui/wide the side borders add up to 20 on
    // a width of 16. The inline list names a sprite that builds, so it adds no error of its own.
    assets.Write("Sprites/ui.json", R"({"inline": ["ui/good"], "sprites": [
        {"name": "ui/good", "size": [16, 16], "layers": [{"shape": "circle", "radius": 7}]},
        {"name": "ui/heart", "size": [16, 16], "layers": [{"shape": "hart", "size": [0, 10]}]},
        {"name": "ui/typo", "size": [16, 16], "layers": [{"shape": "circle", "raduis": 7}]},
        {"name": "ui/nosize", "layers": []},
        {"name": "ui/wide", "size": [16, 16], "border": [10, 0, 10, 0]},
        {"name": "ui/deep", "size": [16, 16], "layers": [{"shape": "union", "shapes": [{"shape": "box"}]}]},
        {"name": "ui/badcolor", "size": [16, 16], "layers": [{"color": "blue-ish"}]},
        {"name": "ui/good", "size": [8, 8]},
        {"size": [8, 8]}
    ]})");
    // The expected message blames this file for the duplicate, which holds only if ui.json is read
    // before it.
    assets.Write("Sprites/zz.json", R"({"sprites": [{"name": "ui/good", "size": [4, 4]}]})");
    // The text breaks off in the middle, so the whole file counts as one error.
    assets.Write("Sprites/bad.json", R"({"sprites": [ {"name": "x", )");
    SpriteAtlas atlas;
    LogCapture log;
    // One broken entry is enough for false, even though ui/good is built and usable.
    EXPECT_FALSE(atlas.Build(assets.root(), false));

    const char* expected[] = {
        "Sprites/ui.json: sprite \"ui/heart\": layer 0: unknown shape \"hart\"",
        "Sprites/ui.json: sprite \"ui/typo\": layer 0: unknown field \"raduis\"",
        "Sprites/ui.json: sprite \"ui/nosize\": needs \"size\"",
        "Sprites/ui.json: sprite \"ui/wide\": \"border\" does not fit the sprite",
        "Sprites/ui.json: sprite \"ui/deep\": layer 0: shape \"box\" needs \"size\"",
        "Sprites/ui.json: sprite \"ui/badcolor\": layer 0: \"color\" must be a colour",
        "Sprites/ui.json: sprite \"ui/good\": also defined in Sprites/ui.json",
        "Sprites/zz.json: sprite \"ui/good\": also defined in Sprites/ui.json",
        "Sprites/ui.json: sprite 8 has no \"name\"",
        "Sprites/bad.json: not valid JSON",
    };
    for (const char* e : expected)
        EXPECT_TRUE(log.Has(e)) << e;
    // Each expected text was found above, and the equal count shows that nothing else was logged,
    // such as a second error for the same sprite.
    EXPECT_EQ(log.lines.size(), std::size(expected));

    const SpriteInfo* good = SpriteCatalog::Find("ui/good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->size, glm::vec2(16)); // the first definition wins
    // A broken sprite gets no catalogue entry at all, not one with a default size.
    EXPECT_EQ(SpriteCatalog::Find("ui/heart"), nullptr);
    EXPECT_EQ(atlas.inlineSprites(), std::vector<std::string>{"ui/good"});
}

// Pictures under Icons are named by file stem: size from the header alone when
// headless, pixels flipped to bottom-up rows and premultiplied when drawn.
TEST_F(SpriteAtlasTest, IconPicturesAreLoaded)
{
    TempAssets assets("icons");
    // 3x2, top row first: red opaque, green half transparent, blue; then three greys.
    const std::vector<uint8_t> png = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255,
                                      40, 40, 40, 255, 40, 40, 40, 255, 40, 40, 40, 255};
    // The name in the catalogue is the bare file stem, without the ui/ prefix of the drawn sprites
    // and without the extension.
    assets.WritePng("Icons/icon_char_7.png", 3, 2, png);
    assets.Write("Icons/broken.png", "not a picture");
    assets.Write("Icons/notes.txt", "ignored");

    SpriteAtlas headless;
    {
        LogCapture log;
        // False comes with the unreadable picture, but the good one beside it is still catalogued.
        EXPECT_FALSE(headless.Build(assets.root(), false));
        EXPECT_TRUE(log.Has("Icons/broken.png: not a readable PNG"));
    }
    const SpriteInfo* info = SpriteCatalog::Find("icon_char_7");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, glm::vec2(3, 2));
    // Files that are not pictures are passed over.
    EXPECT_EQ(SpriteCatalog::Find("notes"), nullptr);

    SpriteAtlas drawn;
    {
        LogCapture log;
        // The broken picture is still in the folder, so the return value says nothing about the
        // good one; its pixels are looked at instead.
        drawn.Build(assets.root(), true);
    }
    const AtlasRegion* r = drawn.Find("icon_char_7");
    ASSERT_NE(r, nullptr);
    const glm::ivec2 o = TexelOf(drawn, r->uvMin);
    // The region's origin is its bottom-left texel. In a picture two rows high the file's top row
    // is therefore at y + 1, and the grey row is at y.
    const uint8_t* topLeft = PixelAt(drawn, o.x, o.y + 1);
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[3], 255);
    const uint8_t* half = PixelAt(drawn, o.x + 1, o.y + 1);
    EXPECT_EQ(half[3], 128);
    EXPECT_EQ(half[1], 128); // 255 premultiplied by 128/255
    // Opaque grey is unchanged by premultiplying, so 40 stays 40 and proves which row is at the
    // bottom.
    EXPECT_EQ(PixelAt(drawn, o.x, o.y)[0], 40);
}

TEST_F(SpriteAtlasTest, MissingFoldersGiveAnEmptyAtlas)
{
    // The folder exists but has neither Sprites nor Icons in it.
    TempAssets assets("empty");
    SpriteAtlas atlas;
    LogCapture log;
    EXPECT_FALSE(atlas.Build(assets.root(), true));
    // No inline list given: sprite 0 is still the diamond, reported missing.
    EXPECT_EQ(atlas.inlineSprites(), std::vector<std::string>{"ui/diamond"});
    // Exactly one line: the missing folders get no error of their own, only the missing inline
    // sprite does.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("\"ui/diamond\""), std::string::npos);
    EXPECT_TRUE(atlas.Names().empty());
    // Even without sprites there is a page holding the 4x4 white block. The block is not listed
    // among the names, so Names() is empty while White() can still be used.
    EXPECT_GT(atlas.width(), 0);
    EXPECT_EQ(atlas.White().size, glm::ivec2(4));
}
