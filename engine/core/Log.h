#pragma once
// Diagnostic log: one line per call to stderr (or a sink set by tests).
// Info lines follow the off switch; warnings and errors are always written.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    // The game's "debug log output" switch; warnings and errors ignore it.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // Replaces the output (nullptr restores stderr). Used by tests to capture lines.
    static void SetSink(Sink sink);
};

} // namespace eng
