// libFuzzer target for font files: the check, then everything the font atlas asks of
// the font library (metrics, glyph lookup, outlines as distance fields, kerning) on
// whatever passed it.
#include "FuzzSupport.h"

#include "engine/ui/draw/FontCheck.h"

// The library is compiled here, so that it carries the fuzzer's instrumentation.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes = fuzz::Quietly(data, size);
    const eng::FontCheckResult check = eng::CheckTrueType(bytes);
    fuzz::Agree(check.ok, check.error);
    if (!check.ok)
        return 0;
    const std::string copy(bytes); // the library reads without bounds: exactly the checked bytes
    stbtt_fontinfo info{};
    const auto* font = reinterpret_cast<const unsigned char*>(copy.data());
    if (!stbtt_InitFont(&info, font, 0))
        return 0;
    if (!check.kernUsable)
        info.kern = 0;
    if (!check.gposUsable)
        info.gpos = 0;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, 48.0f);
    for (int c : {0x41, 0x56, 0x67, 0x3F, 0xE9, 0x2192, 0x1F600}) {
        int glyph = stbtt_FindGlyphIndex(&info, c);
        if (glyph >= info.numGlyphs) // as the font atlas does: a glyph the font lacks is missing
            glyph = 0;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        stbtt_GetCodepointKernAdvance(&info, 'A', c);
        int w = 0, h = 0, x = 0, y = 0;
        unsigned char* field = stbtt_GetGlyphSDF(&info, scale, glyph, 4, 128, 32.0f, &w, &h, &x, &y);
        stbtt_FreeSDF(field, nullptr);
    }
    return 0;
}
