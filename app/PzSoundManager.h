#pragma once
// PzSoundManager: a static shortcut for the interface click, through the audio manager.
namespace Pz {

class PzSoundManager {
public:
    PzSoundManager() = delete;

    // Plays "Click" (silent while sound is off or no audio manager exists).
    static void Click();
};

} // namespace Pz
