#include "engine/ui/draw/ImageCheck.h"

#include <cstdint>

namespace eng {

std::string CheckPng(std::string_view b)
{
    static constexpr std::string_view SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (b.substr(0, SIGNATURE.size()) != SIGNATURE)
        return "not a PNG image";
    const auto u32 = [&](std::size_t o) {
        return uint32_t(uint8_t(b[o])) << 24 | uint32_t(uint8_t(b[o + 1])) << 16 | uint32_t(uint8_t(b[o + 2])) << 8 |
               uint32_t(uint8_t(b[o + 3]));
    };
    std::size_t at = SIGNATURE.size();
    while (true) {
        if (b.size() - at < 12)
            return "cut short at byte " + std::to_string(at);
        const uint32_t length = u32(at);
        const std::string_view type = b.substr(at + 4, 4);
        if (length > b.size() - at - 12)
            return "chunk \"" + std::string(type) + "\" at byte " + std::to_string(at) + " runs past the end";
        if (type == "IDAT" && length == 0)
            return "an empty image-data chunk at byte " + std::to_string(at);
        if (type == "IEND")
            return {};
        at += 12 + std::size_t(length);
    }
}

} // namespace eng
