#pragma once
// AudioSource: a component that plays one clip at a time. Reflected fields: "clip" (a
// sound id, resolved through SoundBank), "volume", "pitch", "loop", "playOnAwake".
// Disabling the component or its object stops it; so does destroying it.
#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

#include <string>

namespace eng {

class AudioSource : public Behaviour {
public:
    static constexpr float MIN_PITCH = 0.01f;
    static constexpr float MAX_PITCH = 8.0f;

    AudioSource() = default;
    ~AudioSource() override;

    void Reflect(Fields& f) override;
    void OnEnable() override;  // plays when playOnAwake
    void OnDisable() override; // stops
    void OnDestroy() override; // stops

    // The clip; when only its name is known (loaded from a file), looked up on demand.
    AudioClipPtr clip() const;
    void SetClip(AudioClipPtr clip); // stops a play of a different clip
    const std::string& clipName() const { return m_clipName; }
    void SetClipName(std::string soundId); // the SoundBank clip of that id

    float volume() const { return m_volume; }
    void SetVolume(float volume); // clamped to 0..1, takes effect at once
    float pitch() const { return m_pitch; }
    void SetPitch(float pitch); // playback rate, clamped to MIN_PITCH..MAX_PITCH
    bool loop() const { return m_loop; }
    void SetLoop(bool loop);
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }

    // From the start of the clip, cutting off what this source was playing. Does nothing
    // without a clip or when the source is disabled (logged).
    void Play();
    // As Play, after `seconds` of unscaled, unpaused time; 0 or less plays at once.
    void PlayDelayed(float seconds);
    void Stop();

    // From Play until the clip ends (never, when looping) or Stop; a delayed play counts
    // as playing while it waits.
    bool isPlaying() const;
    // Seconds into the clip; 0 while waiting or stopped.
    float time() const;

    PlayId playId() const { return m_play; }

private:
    friend class AudioSystem;
    bool CanPlay();
    void StartNow(); // called by AudioSystem when a delayed play is due
    void ApplyParams();
    PlayParams Params() const { return PlayParams{m_volume, m_pitch, m_loop}; }

    std::string m_clipName;
    mutable AudioClipPtr m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_scheduled = false;
    PlayId m_play = 0;
};

} // namespace eng
