#include "engine/core/Log.h"

#include <cstdio>

namespace eng {
namespace {
bool g_enabled = true;
Log::Sink g_sink;

void Write(LogLevel level, std::string_view line)
{
    if (level == LogLevel::Info && !g_enabled)
        return;
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    static const char* const PREFIX[] = {"", "warning: ", "error: "};
    std::fprintf(stderr, "%s%.*s\n", PREFIX[static_cast<int>(level)], static_cast<int>(line.size()), line.data());
}
} // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }
void Log::SetEnabled(bool enabled) { g_enabled = enabled; }
bool Log::IsEnabled() { return g_enabled; }
void Log::SetSink(Sink sink) { g_sink = std::move(sink); }

} // namespace eng
