#pragma once
// Process-wide facts and requests: the data folder, pause and quit, opening links.
// The platform layer installs the functions that need a device.
#include <functional>
#include <string>

namespace eng {

class Application {
public:
    static inline std::string persistentDataPath = ".";
    static inline bool isHeadless = true;
    static inline bool isMobilePlatform = false;

    // Notifies every live component and commits the preferences.
    static void SetPaused(bool paused);
    static bool isPaused();
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();

    // Opens a web or store link with the platform's handler; logged when headless.
    static void OpenURL(const std::string& url);
    static inline std::function<void(const std::string&)> openUrlHandler;
};

} // namespace eng
