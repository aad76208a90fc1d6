#pragma once
// The sound and music switches, kept in the preferences store. Main thread only.
#include <functional>
#include <string_view>

namespace Pz {

class PzMusicSave {
public:
    static constexpr std::string_view SOUND_ON = "SOUND_ON";
    static constexpr std::string_view MUSIC_ON = "MUSIC_ON";

    // Read by the audio manager before anything plays; both on until Init says otherwise.
    static inline bool SoundIsOn = true;
    static inline bool MusicIsOn = true;

    // Reads both switches and pauses all audio while sound is off (through the handler).
    static void Init();
    // Flip and store a switch; applying it to audio already playing is the caller's business.
    static void ToggleSound();
    static void ToggleMusic();

    // The engine's global audio pause (the listener's pause flag). The audio layer installs
    // it when it starts; Init before that only reads the switches.
    using AudioPauseHandler = std::function<void(bool paused)>;
    static void SetAudioPauseHandler(AudioPauseHandler handler);

    // Test and support tools only: back to the start-up state (both switches on).
    static void ResetCaches();
};

} // namespace Pz
