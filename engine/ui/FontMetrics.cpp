/*
 * Keeps the current text metric in one static pointer that SetCurrent writes and Current reads,
 * with a fixed-advance metric returned while that pointer is null.
 */
#include "engine/ui/FontMetrics.h"

namespace eng {
namespace {
const FontMetrics*& CurrentSlot()
{
    static const FontMetrics* current = nullptr;
    return current;
}
} // namespace

const FontMetrics& FontMetrics::Current()
{
    static const MonospaceFontMetrics fallback;
    const FontMetrics* m = CurrentSlot();
    return m ? *m : fallback;
}

void FontMetrics::SetCurrent(const FontMetrics* metrics) { CurrentSlot() = metrics; }

// Counts the bytes that are not of the form 10xxxxxx, so the two bytes C3 A9 count as one code
// point.
size_t MonospaceFontMetrics::CodePoints(std::string_view utf8)
{
    size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // not a continuation byte
            ++n;
    return n;
}

float MonospaceFontMetrics::Advance(std::string_view, std::string_view utf8, float size, bool bold) const
{
    // Four code points at size 20 give 4 * 20 * 0.5 = 40, or 44 in bold.
    return static_cast<float>(CodePoints(utf8)) * size * (bold ? BOLD_ADVANCE : ADVANCE);
}

float MonospaceFontMetrics::LineHeight(std::string_view, float size) const { return size * LINE_HEIGHT; }
float MonospaceFontMetrics::Ascent(std::string_view, float size) const { return size * ASCENT; }

} // namespace eng
