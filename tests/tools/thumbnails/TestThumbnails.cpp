// The icon renderer: the matte that turns a picture over black and one over white into
// straight colour with coverage, and real items drawn offscreen from the shipped
// templates (skipped when the machine offers no GL context).
#include "tools/thumbnails/ThumbnailRenderer.h"

#include "data/CharacterSkin.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a tightly packed RGBA picture, w * h * 4 bytes, with alpha at 255 throughout. Matte is
// given two of these and has to find coverage from their colours.
eng::CaptureImage Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    eng::CaptureImage img;
    img.width = w;
    img.height = h;
    img.channels = 4;
    for (int i = 0; i < w * h; ++i)
        img.pixels.insert(img.pixels.end(), {r, g, b, 255});
    return img;
}

// Overwrites the colour and leaves alpha at 255. There is no range check, so x and y must lie
// inside the picture; in a picture 4 wide, x = 2, y = 0 starts at byte 8.
void Set(eng::CaptureImage& img, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* p = &img.pixels[static_cast<size_t>(y * img.width + x) * 4u];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

int Alpha(const eng::CaptureImage& img, int x, int y) { return img.pixels[static_cast<size_t>(y * img.width + x) * 4u + 3]; }

} // namespace

TEST(ThumbnailMatte, RecoversColourAndCoverageAndShrinks)
{
    // 4x2 over black and over white, shrunk by 2: an opaque orange block, then a block
    // where one sample is orange at half coverage and the other three are empty.
    eng::CaptureImage black = Solid(4, 2, 0, 0, 0), white = Solid(4, 2, 255, 255, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // The same colour over both backgrounds means that no background shows through: full
            // coverage.
            Set(black, x, y, 255, 128, 0);
            Set(white, x, y, 255, 128, 0);
        }
    Set(black, 2, 0, 128, 64, 0);     // 0.5 x orange
    // Over white this sample is about 128 brighter than over black in each channel, so about half
    // of the background shows and coverage is about 0.5. An empty sample differs by the full 255.
    Set(white, 2, 0, 255, 192, 128);  // 0.5 x orange + 0.5 x white
    const eng::CaptureImage out = ThumbnailRenderer::Matte(black, white, 2);
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 1);
    ASSERT_EQ(out.channels, 4);
    // The first four bytes are the left output pixel, made from the opaque block; bytes 4 to 7 are
    // the right one.
    const std::vector<uint8_t> opaque(out.pixels.begin(), out.pixels.begin() + 4);
    EXPECT_EQ(opaque, (std::vector<uint8_t>{255, 128, 0, 255}));
    // Coverage averages to 1/8; the colour stays orange (straight, not darkened).
    EXPECT_NEAR(out.pixels[7], 32, 1);
    // Colour has to be weighted by coverage. The four samples average to red 32 and green 16 over
    // black; divided by the coverage of 32/255 that gives 255 and about 128. The tolerance allows
    // for rounding to whole bytes.
    EXPECT_NEAR(out.pixels[4], 255, 2);
    EXPECT_NEAR(out.pixels[5], 128, 2);
    EXPECT_NEAR(out.pixels[6], 0, 2);

    // Only the background: nothing at all, colour included.
    const eng::CaptureImage empty = ThumbnailRenderer::Matte(Solid(2, 2, 0, 0, 0), Solid(2, 2, 255, 255, 255), 2);
    // With no coverage there is nothing to divide the colour by, so it has to come out as zero.
    EXPECT_EQ(empty.pixels, (std::vector<uint8_t>{0, 0, 0, 0}));
    // Pictures that do not match give no picture.
    EXPECT_TRUE(ThumbnailRenderer::Matte(Solid(2, 2, 0, 0, 0), Solid(4, 2, 255, 255, 255), 2).pixels.empty());
}

class ThumbnailRender : public ::testing::Test {
protected:
    static constexpr int SIZE = 64;

    void SetUp() override
    {
        eng::Engine::ResetAll();
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
        eng::Physics::ResetSettings();
        // A fatal failure or a skip in SetUp keeps the test body from running, but TearDown still
        // runs.
        ASSERT_TRUE(eng::Physics::LoadSettings());
        // Only errors are kept; a good render must leave m_errors empty.
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
        m_renderer = std::make_unique<ThumbnailRenderer>();
        std::string error;
        if (!m_renderer->Init(SIZE, 2, error))
            GTEST_SKIP() << "no GL context on this machine: " << error;
    }
    void TearDown() override
    {
        // The renderer goes first, while the log sink and the asset folder it was working with are
        // still set.
        m_renderer.reset();
        eng::Log::SetSink(nullptr);
        eng::Physics::ResetSettings();
        eng::Resources::SetAssetDir(m_oldAssets);
    }

    // Transparent corners, and a fully covered pixel somewhere.
    static void ExpectCutOut(const eng::CaptureImage& img)
    {
        // A failed ASSERT here leaves only this helper, not the calling test. It keeps the pixel
        // reads below from running on a picture of the wrong size.
        ASSERT_EQ(img.width, SIZE);
        ASSERT_EQ(img.height, SIZE);
        EXPECT_EQ(Alpha(img, 0, 0), 0);
        EXPECT_EQ(Alpha(img, SIZE - 1, 0), 0);
        EXPECT_EQ(Alpha(img, 0, SIZE - 1), 0);
        EXPECT_EQ(Alpha(img, SIZE - 1, SIZE - 1), 0);
        int opaque = 0;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                opaque += Alpha(img, x, y) == 255;
        // 64 * 64 / 20 is 204, so roughly a twentieth of the picture has to be solid; a blank or
        // merely translucent render fails.
        EXPECT_GT(opaque, SIZE * SIZE / 20);
    }

    std::unique_ptr<ThumbnailRenderer> m_renderer;
    std::vector<std::string> m_errors;
    std::string m_oldAssets;
};

TEST_F(ThumbnailRender, ItemsOfAKindShareOneFramingOnAClearBackground)
{
    std::vector<eng::CaptureImage> images;
    std::string error;
    const std::vector<ThumbnailItem> bottles = {ThumbnailRenderer::BottleItem("a", 0),
                                                ThumbnailRenderer::BottleItem("b", 2)};
    ASSERT_TRUE(m_renderer->RenderKind(bottles, ThumbnailRenderer::BottleView(), images, error)) << error;
    ASSERT_EQ(images.size(), 2u);
    for (const eng::CaptureImage& img : images)
        ExpectCutOut(img);
    // Same template, same camera: the same outline; the skins differ inside it.
    int outlineDiffers = 0, colourDiffers = 0;
    for (size_t i = 0; i < images[0].pixels.size(); i += 4) {
        // Compares only empty against not empty, so a slightly different edge coverage does not
        // count as another outline.
        outlineDiffers += (images[0].pixels[i + 3] == 0) != (images[1].pixels[i + 3] == 0);
        // Colour is compared only where both pictures are fully opaque, which keeps edge pixels
        // out. The three channel differences must sum to more than 60: 20 in each is not counted,
        // 21 in each is.
        colourDiffers += images[0].pixels[i + 3] == 255 && images[1].pixels[i + 3] == 255 &&
                         std::abs(images[0].pixels[i] - images[1].pixels[i]) +
                                 std::abs(images[0].pixels[i + 1] - images[1].pixels[i + 1]) +
                                 std::abs(images[0].pixels[i + 2] - images[1].pixels[i + 2]) >
                             60;
    }
    // The outline may differ in at most 63 of the 4096 pixels, while more than 64 have to show
    // another colour. The second check would fail if both items were drawn with the same skin.
    EXPECT_LT(outlineDiffers, SIZE);
    EXPECT_GT(colourDiffers, SIZE);

    CharacterSkin record;
    record.id = 2;
    record.male = true;
    record.icon = "c";
    record.m_mat = "mat_char_2";
    ASSERT_TRUE(m_renderer->RenderKind({ThumbnailRenderer::CharacterItem(record)}, ThumbnailRenderer::CharacterView(),
                                       images, error))
        << error;
    // The vector still held the two bottles before this call, so a size of 1 shows that RenderKind
    // replaces its contents.
    ASSERT_EQ(images.size(), 1u);
    ExpectCutOut(images[0]);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
}

TEST_F(ThumbnailRender, BrokenItemsFailNamingTheItem)
{
    CharacterSkin record;
    record.icon = "icon_broken";
    record.m_mat = "no_such_material";
    // Making an item from a bad skin number or material name raises nothing here; the failure is
    // expected from RenderKind.
    struct Case {
        ThumbnailItem item;
        const char* says;
    } cases[] = {
        {ThumbnailRenderer::BottleItem("icon_far", 99), "bottle skin 99"},
        {ThumbnailRenderer::CharacterItem(record), "no_such_material"},
    };
    for (const Case& c : cases) {
        std::vector<eng::CaptureImage> images;
        std::string error;
        // The bottle view serves the character case too, as neither case should get as far as a
        // picture.
        EXPECT_FALSE(m_renderer->RenderKind({c.item}, ThumbnailRenderer::BottleView(), images, error));
        // The message needs both the item's name and the cause, so that a failure within a batch
        // can be traced to its entry.
        EXPECT_NE(error.find(c.item.name), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(images.empty());
    }
}
