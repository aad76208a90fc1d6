#pragma once
// DataFolder: where preferences, saves, caches and logs go. The folder asked for on the
// command line when given, else the user's data folder for the game (SDL's preference
// path: ~/.local/share/vantrel on Linux), else one under XDG_DATA_HOME or HOME, else
// "vantrel-data" in the working folder. The folder is created when missing.
#include <string>

namespace eng {

class DataFolder {
public:
    static constexpr const char* APP_NAME = "vantrel";

    // The folder to use (no trailing slash); empty with the reason in error when it
    // cannot be created or is not a folder.
    static std::string Resolve(const std::string& requested, std::string& error);
    // The user's data folder without a request (not created).
    static std::string UserDefault();
};

} // namespace eng
