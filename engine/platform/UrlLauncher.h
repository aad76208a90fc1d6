#pragma once
// UrlLauncher: opens web and store links in the system's handler without a shell
// (SDL_OpenURL starts the handler directly, so nothing in a link is ever interpreted
// as a command). Only http, https, mailto and market links are opened; anything else,
// control characters, spaces and overlong links are refused with a log line.
#include <string>
#include <string_view>

namespace eng {

class UrlLauncher {
public:
    // Whether url may be opened; reason (when given) says why not.
    static bool IsAllowed(std::string_view url, std::string* reason = nullptr);
    // Opens url; false (logged) when refused or when the system has no handler.
    static bool Open(const std::string& url);
    // Makes Application::OpenURL use Open.
    static void Install();

    static constexpr size_t MAX_LENGTH = 4096;
};

} // namespace eng
