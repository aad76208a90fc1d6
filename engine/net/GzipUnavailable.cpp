// Gzip where the build has no zlib (the browser build): nothing is compressed or
// decompressed, so callers send plain bodies and refuse compressed answers.
#include "engine/net/Gzip.h"

namespace eng {

bool GzipCompress(std::string_view, std::string& out)
{
    out.clear();
    return false;
}

bool GzipDecompress(std::string_view, std::string& out, size_t)
{
    out.clear();
    return false;
}

} // namespace eng
