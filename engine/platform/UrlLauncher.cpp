#include "engine/platform/UrlLauncher.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "engine/platform/Sdl.h"

#include <array>
#include <cctype>

namespace eng {
namespace {
// Entries must be lower case, because StartsWithNoCase lowers only the link's characters.
constexpr std::array<std::string_view, 4> SCHEMES = {"https:", "http:", "mailto:", "market:"};

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}
} // namespace

bool UrlLauncher::IsAllowed(std::string_view url, std::string* reason)
{
    const auto refuse = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (url.empty())
        return refuse("empty link");
    if (url.size() > MAX_LENGTH)
        return refuse("link too long");
    for (const char c : url) {
        // Without the cast, bytes from 0x80 up could be negative and count as control characters;
        // as it is, they pass.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ' ')
            return refuse("control character or space in link");
    }
    // Something must follow the scheme: "https:" alone is refused, while "HTTPS:x" passes.
    for (std::string_view scheme : SCHEMES)
        if (StartsWithNoCase(url, scheme) && url.size() > scheme.size())
            return true;
    return refuse("only http, https, mailto and market links are opened");
}

bool UrlLauncher::Open(const std::string& url)
{
    std::string reason;
    if (!IsAllowed(url, &reason)) {
        Log::Warning("open url refused (" + reason + "): " + url.substr(0, 200));
        return false;
    }
    const SdlApi* sdl = TrySdl();
    if (!sdl || sdl->SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("open url failed: " + (sdl ? std::string(sdl->SDL_GetError()) : SdlUnavailable()) + ": " + url);
        return false;
    }
    Log::Info("open url: " + url);
    return true;
}

void UrlLauncher::Install()
{
    // Open's result is dropped here, since it has already logged any failure.
    Application::openUrlHandler = [](const std::string& url) { Open(url); };
}

} // namespace eng
