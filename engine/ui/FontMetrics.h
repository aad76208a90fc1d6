#pragma once
// FontMetrics: how wide and tall text is, for layout and preferred sizes. The renderer
// implements it from the real font and installs it with SetCurrent; until then (and in
// headless tests) a fixed-advance metric stands in, so layout is deterministic.
#include <string_view>

namespace eng {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Advance width of UTF-8 text at a size (canvas units per em).
    virtual float Advance(std::string_view font, std::string_view utf8, float size, bool bold) const = 0;
    // Baseline-to-baseline distance of single-spaced lines.
    virtual float LineHeight(std::string_view font, float size) const = 0;
    // Height above the baseline of the tallest glyphs.
    virtual float Ascent(std::string_view font, float size) const = 0;
    // Advance of an inline sprite (an icon in the text) at a size.
    virtual float SpriteAdvance(float size) const { return size; }

    static const FontMetrics& Current();
    // nullptr restores the fixed-advance metric. The object must outlive its use.
    static void SetCurrent(const FontMetrics* metrics);
};

// Every code point advances 0.5 em (0.55 em bold); lines are 1.2 em apart with a 0.8 em
// ascent. Crude, but stable across machines.
class MonospaceFontMetrics final : public FontMetrics {
public:
    static constexpr float ADVANCE = 0.5f;
    static constexpr float BOLD_ADVANCE = 0.55f;
    static constexpr float LINE_HEIGHT = 1.2f;
    static constexpr float ASCENT = 0.8f;

    float Advance(std::string_view font, std::string_view utf8, float size, bool bold) const override;
    float LineHeight(std::string_view font, float size) const override;
    float Ascent(std::string_view font, float size) const override;

    static size_t CodePoints(std::string_view utf8);
};

} // namespace eng
