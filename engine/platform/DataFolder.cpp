#include "engine/platform/DataFolder.h"

#include "engine/platform/Sdl.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {
std::string Trimmed(std::string path)
{
    // Stops at one character so the root survives: "/saves//" becomes "/saves", but "/" stays.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

std::string FromEnvironment()
{
    // A variable that is set but empty counts as unset; otherwise the path would start at the
    // root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/" + DataFolder::APP_NAME;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/" + DataFolder::APP_NAME;
    return std::string(DataFolder::APP_NAME) + "-data";
}
} // namespace

std::string DataFolder::UserDefault()
{
    // SDL creates the folder it names; an empty organisation keeps it one level deep.
    if (const SdlApi* sdl = TrySdl())
        if (char* pref = sdl->SDL_GetPrefPath("", APP_NAME)) {
            std::string path = Trimmed(pref);
            sdl->SDL_free(pref);
            return path;
        }
    return FromEnvironment();
}

std::string DataFolder::Resolve(const std::string& requested, std::string& error)
{
    const std::string dir = Trimmed(requested.empty() ? UserDefault() : requested);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // This check decides, so a folder that already existed is accepted too.
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "data folder \"" + dir + "\" cannot be created" + (ec ? ": " + ec.message() : std::string());
        return std::string();
    }
    return dir;
}

} // namespace eng
