#pragma once
// AudioBackend: what a sound device must offer the audio layer. A play is one sounding
// of a clip, named by a PlayId that is unique for the whole run (never reused, also
// across back ends), so a stale id simply reads as finished. Everything runs on the
// main thread; Update is called once per frame by AudioSystem.
#include "engine/audio/AudioClip.h"

#include <cstdint>

namespace eng {

using PlayId = uint64_t; // 0: none

struct PlayParams {
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // playback rate
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* Name() const = 0;
    // True when plays reach a real device (false for the null back end).
    virtual bool IsAudible() const = 0;

    // Starts the clip from its beginning; 0 when it cannot play (no free voice).
    virtual PlayId Start(const AudioClipPtr& clip, const PlayParams& params) = 0;
    virtual void Stop(PlayId play) = 0;
    virtual void SetParams(PlayId play, const PlayParams& params) = 0;
    // Started and neither finished nor stopped; a play held by the pause counts.
    virtual bool IsPlaying(PlayId play) const = 0;
    // Seconds into the clip (wraps when looping).
    virtual float PlaybackTime(PlayId play) const = 0;

    // The listener: holds every play in place while paused; a gain over all plays.
    virtual void SetPaused(bool paused) = 0;
    virtual void SetMasterVolume(float volume) = 0;

    // Once per frame; dt is the unscaled time since the last call.
    virtual void Update(float dt) = 0;

protected:
    static PlayId NextPlayId();
};

} // namespace eng
