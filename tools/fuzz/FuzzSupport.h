#pragma once
// Shared by the libFuzzer targets: a silent log, and the input as text.
#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline std::string_view Quietly(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    return {reinterpret_cast<const char*>(data), size};
}

// A refusal must say why; success must not.
inline void Agree(bool ok, const std::string& error)
{
    if (ok != error.empty())
        std::abort();
}

} // namespace fuzz
