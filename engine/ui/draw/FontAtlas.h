#pragma once
// FontAtlas: the interface's TrueType font, measured for layout (it is a FontMetrics)
// and baked glyph by glyph into one single-channel texture of signed distance fields,
// so that one bake draws crisp text at every size. Each glyph is baked the first time
// it is drawn; measuring needs no bake. When the texture is full
// it grows (up to MAX_SIZE), then starts again empty and rebakes what is drawn next.
//
// The font is the same for every label (the font field of labels names a face the game
// does not ship); bold is drawn heavier by the renderer, not with a second face.
#include "engine/ui/FontMetrics.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

struct FontGlyph {
    bool baked = false;   // false: nothing to draw (a space) or not yet in the texture
    glm::ivec2 texel{0};  // top-left texel of the field in the atlas (rows top first)
    glm::ivec2 size{0};   // texels of the field, padding included
    glm::vec2 offset{0};  // left and top edges of the field from the pen, in em (y up)
    float advance = 0.0f; // in em
    uint32_t stamp = 0;   // atlas generation the texels belong to
};

class FontAtlas final : public FontMetrics {
public:
    static constexpr float EM_PIXELS = 48.0f; // texels per em of the baked fields
    static constexpr int PADDING = 6;         // texels of distance around each glyph
    static constexpr int ON_EDGE = 128;       // field value on the outline
    static constexpr int START_SIZE = 512;
    static constexpr int MAX_SIZE = 2048;
    // Field value units per texel of distance.
    static constexpr float DISTANCE_SCALE = static_cast<float>(ON_EDGE) / PADDING;

    FontAtlas();
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads the first readable font of the list. False (and
    // the atlas stays empty) when none loads; error names every path tried and why.
    bool Load(const std::vector<std::string>& paths, std::string& error);
    // The paths of the setting "ui.font" (';'-separated), or the default list.
    static std::vector<std::string> ConfiguredPaths();
    bool loaded() const { return m_font != nullptr; }
    const std::string& path() const { return m_path; }

    // The glyph of a code point, baked on demand; a code point the font lacks gives the
    // glyph of '?'. nullptr while no font is loaded.
    const FontGlyph* Glyph(uint32_t codepoint);
    // Kerning between two code points, in em.
    float Kerning(uint32_t left, uint32_t right) const;

    // Descent below the baseline (positive), in em.
    float descent() const { return m_descent; }

    // The texture: width() x height() bytes, rows top first. version() grows with every
    // change, so the renderer knows when to upload.
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    uint32_t version() const { return m_version; }
    // Bumped when the texture was cleared: glyphs of an older generation must be baked
    // again (Glyph does that).
    uint32_t generation() const { return m_generation; }

    // FontMetrics, from the font (the font name is ignored: there is one face).
    float Advance(std::string_view font, std::string_view utf8, float size, bool bold) const override;
    float LineHeight(std::string_view font, float size) const override;
    float Ascent(std::string_view font, float size) const override;
    float SpriteAdvance(float size) const override;

    // Extra advance of bold glyphs, in em (the heavier stroke needs room).
    static constexpr float BOLD_EXTRA = 0.02f;
    // Size of an inline sprite as a share of the text size.
    static constexpr float SPRITE_SCALE = 1.1f;

    // Decodes one code point from utf8 at i and moves i past it (invalid bytes give
    // U+FFFD and move one byte).
    static uint32_t NextCodepoint(std::string_view utf8, size_t& i);

    // The font the game draws with.
    static FontAtlas& Shared();

private:
    struct Font;
    float AdvanceOf(uint32_t codepoint) const;
    bool Bake(uint32_t codepoint, FontGlyph& glyph);
    bool Place(int w, int h, glm::ivec2& at);
    void Reset(int width, int height);

    std::unique_ptr<Font> m_font;
    std::string m_path;
    float m_ascent = 0.0f, m_descent = 0.0f, m_lineGap = 0.0f; // em
    float m_emScale = 0.0f;                                    // em per font unit

    std::array<FontGlyph, 256> m_latin{};
    std::unordered_map<uint32_t, FontGlyph> m_others;
    std::vector<float> m_asciiKerning; // 95 x 95, printable ASCII pairs, em

    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
    // Shelf packing: rows of glyphs.
    int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
    uint32_t m_version = 0;
    uint32_t m_generation = 1;
};

} // namespace eng
