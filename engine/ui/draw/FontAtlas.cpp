#include "engine/ui/draw/FontAtlas.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/ui/draw/FontCheck.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
constexpr const char* DEFAULT_FONTS =
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf;/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr uint32_t FIRST_ASCII = 32, LAST_ASCII = 126;
constexpr int ASCII_COUNT = LAST_ASCII - FIRST_ASCII + 1;
constexpr uint32_t REPLACEMENT = '?';

bool IsAscii(uint32_t c) { return c >= FIRST_ASCII && c <= LAST_ASCII; }

// The font's map may name glyphs the font does not have; the metrics lookup would read
// past its table for those, so they count as missing (0).
int GlyphIndex(const stbtt_fontinfo& info, uint32_t codepoint)
{
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    return index < info.numGlyphs ? index : 0;
}
} // namespace

// The stbtt_fontinfo points into bytes, so the two live and die together and bytes must not change
// after stbtt_InitFont.
struct FontAtlas::Font {
    std::string bytes;
    stbtt_fontinfo info{};
};

// Defined here because the unique_ptr needs the complete Font type to destroy it.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

FontAtlas& FontAtlas::Shared()
{
    static FontAtlas atlas;
    return atlas;
}

std::vector<std::string> FontAtlas::ConfiguredPaths()
{
    const std::string list = Settings::GetString("ui.font", DEFAULT_FONTS);
    std::vector<std::string> paths;
    size_t start = 0;
    // Running up to start == size() also covers the piece after the last separator. "a.ttf;
    // b.ttf;" gives "a.ttf" and "b.ttf"; the blank tail is skipped.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string p = list.substr(start, end - start);
        const auto first = p.find_first_not_of(" \t");
        if (first != std::string::npos)
            paths.push_back(p.substr(first, p.find_last_not_of(" \t") - first + 1));
        start = end + 1;
    }
    return paths;
}

bool FontAtlas::Load(const std::vector<std::string>& paths, std::string& error)
{
    m_font.reset();
    m_path.clear();
    error.clear();
    for (const std::string& path : paths) {
        std::optional<std::string> bytes = ReadFile(path);
        if (!bytes) {
            error += (error.empty() ? "" : "; ") + ("\"" + path + "\": cannot be read");
            continue;
        }
        const FontCheckResult check = CheckTrueType(*bytes);
        if (!check.ok) {
            error += (error.empty() ? "" : "; ") + ("\"" + path + "\": " + check.error);
            continue;
        }
        auto font = std::make_unique<Font>();
        font->bytes = std::move(*bytes);
        const auto* data = reinterpret_cast<const unsigned char*>(font->bytes.data());
        if (!stbtt_InitFont(&font->info, data, 0)) {
            error += (error.empty() ? "" : "; ") + ("\"" + path + "\": not a TrueType font");
            continue;
        }
        // Kerning tables that failed the check are left unread.
        if (!check.kernUsable)
            font->info.kern = 0;
        if (!check.gposUsable)
            font->info.gpos = 0;
        m_font = std::move(font);
        m_path = path;
        break;
    }
    if (!m_font) {
        if (paths.empty())
            error = "no font file is configured";
        return false;
    }
    error.clear();

    const stbtt_fontinfo& info = m_font->info;
    m_emScale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    m_ascent = static_cast<float>(ascent) * m_emScale;
    m_descent = -static_cast<float>(descent) * m_emScale;
    m_lineGap = static_cast<float>(lineGap) * m_emScale;

    m_asciiKerning.assign(ASCII_COUNT * ASCII_COUNT, 0.0f);
    for (uint32_t a = FIRST_ASCII; a <= LAST_ASCII; ++a)
        for (uint32_t b = FIRST_ASCII; b <= LAST_ASCII; ++b)
            m_asciiKerning[(a - FIRST_ASCII) * ASCII_COUNT + (b - FIRST_ASCII)] =
                static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) *
                m_emScale;

    // Glyphs are baked when first drawn: a screen uses a few dozen of them, and a field
    // costs far more than the metrics, which come straight from the font's tables.
    Reset(START_SIZE, START_SIZE);
    return true;
}

void FontAtlas::Reset(int width, int height)
{
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    m_shelfX = m_shelfY = m_shelfHeight = 0;
    ++m_generation;
    ++m_version;
}

// Finds room for a w by h field on the current shelf, or opens the next one. On a 512 wide texture
// with the shelf filled to 500, a field 20 wide moves down by the height of the tallest field on
// that shelf plus one. The extra texel to the right and below keeps neighbours apart.
bool FontAtlas::Place(int w, int h, glm::ivec2& at)
{
    if (w > m_width || h > m_height)
        return false;
    if (m_shelfX + w > m_width) { // next shelf
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    if (m_shelfY + h > m_height) {
        if (m_height >= MAX_SIZE)
            return false;
        // Grow downwards: rows keep their place, so baked glyphs stay valid.
        m_height = std::min(m_height * 2, MAX_SIZE);
        m_pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
        if (m_shelfY + h > m_height)
            return false;
    }
    at = {m_shelfX, m_shelfY};
    m_shelfX += w + 1;
    m_shelfHeight = std::max(m_shelfHeight, h + 1);
    return true;
}

bool FontAtlas::Bake(uint32_t codepoint, FontGlyph& glyph)
{
    const stbtt_fontinfo& info = m_font->info;
    int glyphIndex = GlyphIndex(info, codepoint);
    if (glyphIndex == 0 && codepoint != REPLACEMENT)
        glyphIndex = GlyphIndex(info, REPLACEMENT);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyphIndex, &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * m_emScale;
    glyph.stamp = m_generation;
    glyph.baked = false;

    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* field = stbtt_GetGlyphSDF(&info, stbtt_ScaleForMappingEmToPixels(&info, EM_PIXELS), glyphIndex,
                                             PADDING, ON_EDGE, DISTANCE_SCALE, &w, &h, &xoff, &yoff);
    if (!field)
        return true; // nothing to draw (a space)
    glm::ivec2 at{0};
    if (!Place(w, h, at)) {
        stbtt_FreeSDF(field, nullptr);
        return false;
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(&m_pixels[static_cast<size_t>(at.y + row) * static_cast<size_t>(m_width) + static_cast<size_t>(at.x)],
                    field + static_cast<size_t>(row) * static_cast<size_t>(w), static_cast<size_t>(w));
    stbtt_FreeSDF(field, nullptr);
    glyph.baked = true;
    glyph.texel = at;
    glyph.size = {w, h};
    glyph.offset = {static_cast<float>(xoff) / EM_PIXELS, -static_cast<float>(yoff) / EM_PIXELS};
    ++m_version;
    return true;
}

const FontGlyph* FontAtlas::Glyph(uint32_t codepoint)
{
    if (!m_font)
        return nullptr;
    // An unordered_map keeps its elements in place when it grows, so returned pointers survive
    // later insertions.
    FontGlyph& g = codepoint < m_latin.size() ? m_latin[codepoint] : m_others[codepoint];
    if (g.stamp == m_generation)
        return &g;
    if (!Bake(codepoint, g)) {
        // Full at the largest size: start again empty; what is drawn next is baked again.
        Log::Warning("font: the glyph texture is full; it is cleared and refilled");
        // Also voids the texels of glyphs handed out before; generation() shows that this
        // happened.
        Reset(m_width, m_height);
        if (!Bake(codepoint, g))
            g.baked = false; // larger than the whole texture: drawn as nothing
    }
    return &g;
}

float FontAtlas::Kerning(uint32_t left, uint32_t right) const
{
    if (!m_font)
        return 0.0f;
    if (IsAscii(left) && IsAscii(right))
        return m_asciiKerning[(left - FIRST_ASCII) * ASCII_COUNT + (right - FIRST_ASCII)];
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&m_font->info, static_cast<int>(left), static_cast<int>(right))) *
           m_emScale;
}

float FontAtlas::AdvanceOf(uint32_t codepoint) const
{
    if (codepoint < m_latin.size() && m_latin[codepoint].stamp != 0)
        return m_latin[codepoint].advance;
    int glyphIndex = GlyphIndex(m_font->info, codepoint);
    if (glyphIndex == 0)
        glyphIndex = GlyphIndex(m_font->info, REPLACEMENT);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&m_font->info, glyphIndex, &advance, &bearing);
    return static_cast<float>(advance) * m_emScale;
}

// i must be below s.size(). The lead byte tells how many bytes follow, and each adds six bits: C3
// A9 gives 3 << 6 | 0x29 = 0xE9.
uint32_t FontAtlas::NextCodepoint(std::string_view s, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07u;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) { // cut short
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<size_t>(k));
        // Only the lead byte is skipped, so C3 41 yields U+FFFD and then 'A'.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

float FontAtlas::Advance(std::string_view, std::string_view utf8, float size, bool bold) const
{
    if (!m_font)
        return MonospaceFontMetrics().Advance({}, utf8, size, bold);
    // Summed in em and scaled once. Kerning applies within this string only, so none is added
    // between separately measured tokens; a previous of 0 marks the start.
    float em = 0.0f;
    uint32_t previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodepoint(utf8, i);
        if (previous)
            em += Kerning(previous, cp);
        em += AdvanceOf(cp) + (bold ? BOLD_EXTRA : 0.0f);
        previous = cp;
    }
    return em * size;
}

float FontAtlas::LineHeight(std::string_view, float size) const
{
    if (!m_font)
        return MonospaceFontMetrics().LineHeight({}, size);
    return (m_ascent + m_descent + m_lineGap) * size;
}

float FontAtlas::Ascent(std::string_view, float size) const
{
    if (!m_font)
        return MonospaceFontMetrics().Ascent({}, size);
    return m_ascent * size;
}

// Needs no font: text of size 40 gets sprites 44 wide.
float FontAtlas::SpriteAdvance(float size) const { return size * SPRITE_SCALE; }

} // namespace eng
