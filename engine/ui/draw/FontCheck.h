#pragma once
// Structural check of a TrueType file before the font library sees it: the library reads
// tables through offsets taken from the file without any bounds, so a truncated or
// damaged font would read past its buffer. Everything the library will read for the
// glyph lookups, metrics, shapes and kerning the atlas uses is checked here.
#include <string>
#include <string_view>

namespace eng {

struct FontCheckResult {
    bool ok = false;
    std::string error;        // where and what, when not ok
    bool kernUsable = false;  // the old pair table is present and sound
    bool gposUsable = false;  // the positioning table is present and sound
};

FontCheckResult CheckTrueType(std::string_view bytes);

} // namespace eng
