/*
 * Checks sprite descriptions all the way from JSON text to pixels: parsed shapes are queried for
 * their distance at single points, and whole sprites are rasterized and read back byte by byte.
 * Both paths start in SpriteFile::Parse, through one helper that wraps a lone layer in a minimal
 * sprite and another that takes a complete file. A parse error is recorded as a failure without
 * stopping the test, so the helpers fall back to an empty value. Sprite coordinates start at the
 * centre with y up, and row 0 of the pixels is the bottom row.
 */
#include "engine/ui/draw/SpriteFile.h"
#include "engine/ui/draw/SpriteShapes.h"

#include <gtest/gtest.h>

#include <string>

using namespace eng;

namespace {

// One layer, one shape, read from the description format.
ShapeNode ShapeOf(const std::string& layerJson)
{
    const SpriteFile::Result r = SpriteFile::Parse(R"({"sprites": [{"name": "t", "size": [64, 64], "layers": [)" + layerJson + "]}]}", "t.json");
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    // EXPECT_TRUE does not return on failure, so a failed parse still gets here and both vectors
    // are checked before index 0 is read.
    return r.sprites.empty() || r.sprites[0].layers.empty() ? ShapeNode{} : r.sprites[0].layers[0].shape;
}

SpriteDesc SpriteOf(const std::string& json)
{
    const SpriteFile::Result r = SpriteFile::Parse(json, "t.json");
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    return r.sprites.empty() ? SpriteDesc{} : r.sprites[0];
}

// Rows hold w pixels of 4 bytes, alpha last: (16, 6) in a 32-wide image is byte (6 * 32 + 16) * 4
// + 3 = 835. There is no range check, so x and y must lie inside the image.
uint8_t Alpha(const std::vector<uint8_t>& rgba, int w, int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }

} // namespace

// Signed distances (negative inside) of each primitive and modifier, at points whose
// answer is known by hand.
TEST(SpriteShapes, DistancesOfPrimitivesAndModifiers)
{
    struct Case {
        const char* shape;
        glm::vec2 at;
        float distance;
        // Cases that leave this out need a close match; a wide value turns the check into a range,
        // as 50 with 49.5 accepts anything from 0.5 to 99.5.
        float tolerance = 1e-3f;
    };
    // Some of the sums: the ring of radius 10 and width 4 spans 8 to 12, so its centre is 8 away.
    // The arc's nearest end to (-10, 0) is (0, 10), 14.142 away, less half the width. Subtracting
    // the small circle gives max(-10, 4) = 4. The outline is |-10| - 2 / 2 = 9.
    const Case cases[] = {
        {R"({"shape": "circle", "center": [10, 0], "radius": 5})", {10, 0}, -5},
        {R"({"shape": "circle", "center": [10, 0], "radius": 5})", {10, 8}, 3},
        {R"({"shape": "box", "size": [20, 10]})", {0, 9}, 4},
        {R"({"shape": "box", "size": [20, 10], "radius": 5})", {10, 5}, 5 * 1.41421356f - 5},
        {R"({"shape": "box", "size": [20, 10], "corners": [0, 5, 5, 5]})", {10, 5}, 0},
        {R"({"shape": "ring", "radius": 10, "width": 4})", {0, 10}, -2},
        {R"({"shape": "ring", "radius": 10, "width": 4})", {0, 0}, 8},
        {R"({"shape": "arc", "radius": 10, "width": 2, "angles": [0, 90]})", {0, 10}, -1},
        {R"({"shape": "arc", "radius": 10, "width": 2, "angles": [0, 90]})", {-10, 0}, 14.142136f - 1},
        {R"({"shape": "segment", "points": [[-5, 0], [5, 0]], "width": 4})", {8, 0}, 1},
        {R"({"shape": "polygon", "points": [[0, 0], [10, 0], [10, 10], [0, 10]]})", {5, 5}, -5},
        {R"({"shape": "polygon", "points": [[0, 10], [10, 10], [10, 0], [0, 0]]})", {5, 5}, -5}, // either winding
        {R"({"shape": "polygon", "points": [[0, 0], [10, 0], [10, 10], [0, 10]]})", {15, 5}, 5},
        {R"({"shape": "star", "count": 4, "radius": 10, "innerRadius": 2})", {0, 10}, 0},
        {R"({"shape": "heart", "size": [0, 100]})", {0, 0}, -60, 40}, // centred: well inside
        {R"({"shape": "subtract", "shapes": [{"shape": "circle", "radius": 10}, {"shape": "circle", "radius": 4}]})", {0, 0}, 4},
        {R"({"shape": "intersect", "shapes": [{"shape": "circle", "radius": 10}, {"shape": "circle", "center": [10, 0], "radius": 10}]})", {-5, 0}, 5},
        {R"({"shape": "union", "shapes": [{"shape": "circle", "center": [-10, 0], "radius": 2}, {"shape": "circle", "center": [10, 0], "radius": 2}]})", {10, 0}, -2},
        {R"({"shape": "circle", "center": [10, 0], "radius": 2, "mirrorX": true})", {-10, 0}, -2},
        {R"({"shape": "box", "center": [0, 20], "size": [4, 4], "polar": 4})", {-20, 0}, -2},
        {R"({"shape": "box", "center": [0, 20], "size": [4, 4], "polar": 4})", {14, 14}, 50, 49.5f}, // between copies: outside
        {R"({"shape": "union", "center": [30, 0], "polar": 2, "shapes": [{"shape": "circle", "center": [0, 5], "radius": 1}]})", {30, -5}, -1},
        {R"({"shape": "box", "size": [20, 2], "rotation": 90})", {0, 9}, -1},
        {R"({"shape": "circle", "radius": 10, "grow": 2})", {0, 12}, 0},
        {R"({"shape": "circle", "radius": 10, "outline": 2})", {0, 0}, 9},
    };
    for (const Case& c : cases) {
        const float d = ShapeOf(c.shape).Distance(c.at);
        EXPECT_NEAR(d, c.distance, c.tolerance) << c.shape << " at " << c.at.x << "," << c.at.y;
    }
}

// Edges are anti-aliased, paint is premultiplied, and the blend modes do what they say.
TEST(SpriteShapes, RasterizedLayersBlend)
{
    // Layer order matters: the blue box recolours what the disc has already laid down, and the
    // last circle then cuts through both.
    const SpriteDesc sprite = SpriteOf(R"({"sprites": [{"name": "t", "size": [32, 32], "layers": [
        {"shape": "circle", "radius": 12, "color": "#FF000080"},
        {"shape": "box", "center": [0, 8], "size": [32, 16], "blend": "atop", "color": "#0000FF"},
        {"shape": "circle", "radius": 3, "blend": "erase"}]}]})");
    std::vector<uint8_t> rgba;
    RasterizeSprite(sprite, rgba);
    ASSERT_EQ(rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(Alpha(rgba, 32, 16, 16), 0);       // erased centre
    EXPECT_EQ(Alpha(rgba, 32, 0, 0), 0);         // outside the disc
    EXPECT_EQ(Alpha(rgba, 32, 16, 6), 128);      // lower half: red, half alpha
    EXPECT_EQ(rgba[(6 * 32 + 16) * 4 + 0], 128); // premultiplied
    // Row 26 lies in the box, which covers rows 16 to 31.
    const size_t top = (26 * 32 + 16) * 4;       // upper half: blue atop keeps the alpha
    EXPECT_EQ(rgba[top + 3], 128);
    EXPECT_EQ(rgba[top + 2], 128);
    EXPECT_EQ(rgba[top + 0], 0);
    // The disc's rim is a ramp, not a step.
    const uint8_t rim = Alpha(rgba, 32, 16 + 12, 16);
    // This pixel spans 12 to 13 from the centre, right where the radius of 12 ends, so its
    // coverage is partial.
    EXPECT_GT(rim, 0);
    EXPECT_LT(rim, 128);
    // Premultiplied colour cannot exceed its alpha, and blending has to keep that true for each
    // pixel.
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(rgba[i + static_cast<size_t>(c)], rgba[i + 3]);
}

TEST(SpriteShapes, GradientsFollowTheirStops)
{
    // With 101 rows the centre of row 0 falls exactly on y = -50 and that of row 100 on y = 50, so
    // row / 100 is the position along the gradient.
    const SpriteDesc sprite = SpriteOf(R"({"sprites": [{"name": "t", "size": [4, 101], "layers": [
        {"gradient": {"type": "linear", "from": [0, -50], "to": [0, 50], "stops": [[0, "#FFFFFF"], [0.5, "#FFFFFF00"], [1, "#FFFFFF00"]]}}]}]})");
    std::vector<uint8_t> rgba;
    RasterizeSprite(sprite, rgba);
    EXPECT_EQ(Alpha(rgba, 4, 1, 0), 255);
    // Row 25 is at 0.25, halfway between the stops at 0 and 0.5, which gives 127.5.
    EXPECT_NEAR(Alpha(rgba, 4, 1, 25), 128, 2);
    EXPECT_EQ(Alpha(rgba, 4, 1, 75), 0);
}
