#include "engine/core/Resources.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#ifndef VANTREL_DEFAULT_ASSET_DIR
#define VANTREL_DEFAULT_ASSET_DIR "assets"
#endif

namespace eng {
namespace {
std::string& AssetDirStorage()
{
    // The environment is read once, on first use; an empty variable counts as unset.
    static std::string dir = [] {
        const char* env = std::getenv("VANTREL_ASSETS");
        return std::string(env && *env ? env : VANTREL_DEFAULT_ASSET_DIR);
    }();
    return dir;
}

bool IsSafeRelative(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is seen: "a/" gives "a", then an
    // empty part at 2, and is refused.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    // c_str() would end the name at an embedded NUL, so the file opened would differ from the path
    // checked.
    return path.find('\0') == std::string_view::npos;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

const std::string& Resources::AssetDir() { return AssetDirStorage(); }
void Resources::SetAssetDir(std::string dir) { AssetDirStorage() = std::move(dir); }

std::optional<std::string> Resources::Resolve(std::string_view path, std::initializer_list<std::string_view> extensions)
{
    if (!IsSafeRelative(path))
        return std::nullopt;
    const std::string base = AssetDir() + "/" + std::string(path);
    for (std::string_view ext : extensions) {
        std::string full = base + std::string(ext);
        if (IsRegularFile(full))
            return full;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path)
{
    const auto file = Resolve(path, {".txt", ".tag", ".json", ""});
    if (!file)
        return std::nullopt;
    return ReadFile(*file);
}

std::optional<std::string> ReadFile(const std::string& path)
{
    // No data file of the game comes near this; a larger one is damage, not data.
    constexpr std::uintmax_t MAX_BYTES = 256u << 20;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > MAX_BYTES) {
        Log::Error(path + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(MAX_BYTES >> 20) +
                   " MB a data file may have");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

} // namespace eng
