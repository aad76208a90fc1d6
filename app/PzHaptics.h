#pragma once
// PzHaptics: the game's haptic patterns. The level flow and the aim ask for a pattern;
// it plays only while the player's vibration switch is on (UserData::IsVibrateOn),
// through the handler the game installs at start (the platform's haptics). Without a
// handler nothing is felt, as in tests and tools.
#include <functional>

namespace Pz {

class PzHaptics {
public:
    enum class Pattern { Light, Medium, Heavy, Success, Failure };
    using Handler = std::function<void(Pattern)>;

    // Installs the pattern handler and, for the single short vibration of
    // UserData::Vibrate, the vibrate handler; empty handlers uninstall.
    static void Install(Handler patterns, std::function<void()> vibrate);
    static bool IsInstalled();

    // Plays the pattern when vibration is on.
    static void Play(Pattern pattern);
};

} // namespace Pz
