#pragma once
// Assets by path under the asset folder ("Text/Eng/Menu", "Templates/Bottle").
// Paths are relative, without extension; ".." and absolute paths are refused.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class GameObject;

class Resources {
public:
    // The asset folder: VANTREL_ASSETS from the environment, else the build's default.
    static const std::string& AssetDir();
    static void SetAssetDir(std::string dir);

    // Full file path of an asset, trying the given extensions in order; none when
    // the path is unsafe or no such file exists.
    static std::optional<std::string> Resolve(std::string_view path, std::initializer_list<std::string_view> extensions);

    // A text asset (tries ".txt", ".tag", ".json", then the bare path); none when missing.
    static std::optional<std::string> LoadText(std::string_view path);
};

// Reads a whole file; none when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

} // namespace eng
