#pragma once
// AudioSystem: chooses and owns the audio back end and runs the audio clock.
//   Init(headless): null back end when headless, else OpenAL; when no device opens, one
//   log line and the null back end (silent mode). Synthesises every sound patch.
//   Update(): once per frame; the engine calls it at the start of each frame.
//   Shutdown(): stops everything and closes the device.
// Delayed plays count the unscaled frame time while the listener is not paused; they
// start in the first Update at or after their time (frame resolution, no threads).
#include "engine/audio/AudioBackend.h"

#include <string_view>

namespace eng {

class AudioSource;
class NullBackend;

class AudioSystem {
public:
    // deviceName picks an OpenAL device (empty: the default). Returns IsAudible().
    static bool Init(bool headless, std::string_view deviceName = {});
    static void Shutdown();
    static void Update();

    static bool IsInitialised();
    // True when sound reaches a device.
    static bool IsAudible();
    // The back end in use; a null one is made on first use when Init was not called,
    // so components work in tests that never start audio.
    static AudioBackend& Backend();
    // The null back end when it is in use (headless or silent mode), else nullptr.
    static NullBackend* Null();
    // Seconds of unpaused, unscaled time: the clock delayed plays count on.
    static double clock();

    // A delayed play is due when the clock is this close to its time, so a delay of a
    // whole number of frames is not pushed one frame late by rounding.
    static constexpr double DUE_EPSILON = 1e-4;

private:
    friend class AudioSource;
    friend class AudioListener;
    // The back end if one exists; stopping or querying never needs to create one.
    static AudioBackend* Current();
    static void Schedule(AudioSource& source, double due);
    static void Unschedule(const AudioSource& source);
    static void ApplyPause(bool paused);
    static void ApplyVolume(float volume);
    static void StartDue();
};

} // namespace eng
