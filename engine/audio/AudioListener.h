#pragma once
// AudioListener: the global pause and volume over every sound. Paused, every play
// holds where it is, delayed plays stop counting down and new plays wait for the
// resume. The settings outlive AudioSystem::Init and Shutdown.
namespace eng {

class AudioListener {
public:
    static void SetPause(bool paused);
    static bool pause();
    // 0..1, multiplies every source's volume.
    static void SetVolume(float volume);
    static float volume();
};

} // namespace eng
