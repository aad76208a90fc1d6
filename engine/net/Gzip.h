#pragma once
// Gzip bodies (RFC 1952) over zlib: what the web layer's callers send compressed.
// A build without zlib (the browser's) has both fail, and callers send plain bodies.
#include <string>
#include <string_view>

namespace eng {

bool GzipCompress(std::string_view in, std::string& out);
// False on a corrupt or truncated stream, or when the result would pass maxBytes.
bool GzipDecompress(std::string_view in, std::string& out, size_t maxBytes);

} // namespace eng
