#pragma once
// SpriteAtlas: every sprite the interface draws, in one RGBA8 texture with premultiplied
// alpha. Sprites come from two sources under the asset folder:
//   - Sprites/*.json: shapes drawn at load time from signed distance functions (rounded
//     rectangles, circles, rings, icons), named "ui/...";
//   - Icons/*.png: pictures made by the thumbnail tool, named by file stem
//     ("icon_char_3").
// Building fills eng::SpriteCatalog with each sprite's size, border and pivot, so that
// layout (native sizes, nine-slicing) is the same with and without a GPU. Headless runs
// build the catalog only (no pixels).
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

struct AtlasRegion {
    glm::vec2 uvMin{0.0f}; // texture coordinates of the sprite's bottom-left corner
    glm::vec2 uvMax{0.0f}; // and of its top-right corner (v grows upwards)
    glm::ivec2 size{0};    // sprite size in pixels (the catalog's size)
    glm::vec4 border{0.0f}; // nine-slice border in pixels: left, bottom, right, top
};

class SpriteAtlas {
public:
    // Builds the atlas from assetsRoot ("Sprites" and "Icons" below it). With
    // withPixels false only the catalog and the regions are made. pixelScale (0..1] is
    // the texture's pixels per catalog pixel: a screen that shows the 1080x1920 canvas
    // at half size needs a quarter of the texture. The art is drawn at full size and
    // area-averaged down, so it looks as a mipmap of the full-size atlas would. Sizes,
    // borders and the catalog are in catalog pixels whatever the scale. Errors (a broken
    // sprite file, an unreadable icon) are logged naming the file and the sprite; the
    // other sprites are still built. Returns false when anything failed.
    bool Build(const std::string& assetsRoot, bool withPixels, float pixelScale = 1.0f);
    // The pixel scale a surface of width x height needs: the larger of its ratios to
    // the 1080x1920 canvas, rounded up to an eighth, within [1/4, 1].
    static float ScaleFor(int width, int height);

    // The region of a sprite, or nullptr. A name "base#l,b,r,t" (a run-time border
    // given by UIScalable) finds the region of "base".
    const AtlasRegion* Find(std::string_view name) const;
    // A small fully opaque white area, for untextured quads.
    const AtlasRegion& White() const { return m_white; }

    float pixelScale() const { return m_pixelScale; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Rows bottom-up (GL order), 4 bytes a pixel, premultiplied alpha. Empty when built
    // without pixels.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // Frees the pixels once a back end holds its own copy; the next Build makes them
    // again. pixelsReleased() tells an empty atlas from a released one.
    void ReleasePixels();
    bool pixelsReleased() const { return m_pixelsReleased; }
    // Grows with every Build, so a back end knows when to upload again.
    uint32_t version() const { return m_version; }

    // Names of the inline sprites of rich text: "<sprite=N>" draws entry N
    // ("ui/diamond" is entry 0).
    const std::vector<std::string>& inlineSprites() const { return m_inlineSprites; }

    // Names of every sprite in the atlas (aliases included), sorted.
    std::vector<std::string> Names() const;

    // The atlas the game uses.
    static SpriteAtlas& Shared();

    // Padding around each sprite, filled by repeating its edge pixels.
    static constexpr int PADDING = 2;
    static constexpr int MAX_SIZE = 2048;
    // The canvas the art is drawn for.
    static constexpr int REFERENCE_WIDTH = 1080;
    static constexpr int REFERENCE_HEIGHT = 1920;

private:
    // Looks names up as string views: finding a sprite each frame allocates nothing.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    int m_width = 0;
    int m_height = 0;
    float m_pixelScale = 1.0f;
    std::vector<uint8_t> m_pixels;
    std::unordered_map<std::string, AtlasRegion, NameHash, std::equal_to<>> m_regions;
    AtlasRegion m_white;
    std::vector<std::string> m_inlineSprites;
    uint32_t m_version = 0;
    bool m_pixelsReleased = false;
    std::vector<std::string> m_catalogNames; // entries this atlas put in SpriteCatalog
};

} // namespace eng
