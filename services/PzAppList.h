#pragma once
// PzAppList: the cross promotion's app list, read from tag text: one "APP name package
// version" line per app in the outermost directory. Only lines with all three
// arguments, a whole-number version and a plain name are entries: the name becomes a
// file name and part of an address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pz {

struct AppURLInfo {
    std::string appName; // the key of the app and the base name of its video
    int32_t version = 0;
    std::string bundleID;
};

struct PzAppList {
    static constexpr size_t MAX_NAME = 64;

    std::vector<AppURLInfo> apps; // in file order, at most the limit given to Read
    int refused = 0;              // APP lines with a name that is not plain
    bool truncated = false;       // more entries than the limit
    std::string error;            // why the text is not tag text; empty when it is

    // Letters, digits, '-' and '_' only, 1..MAX_NAME long.
    static bool IsSafeName(std::string_view name);
    // False when the text is not tag text (error says why).
    bool Read(std::string_view text, size_t maxApps);
};

} // namespace Pz
