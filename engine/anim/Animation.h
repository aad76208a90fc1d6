#pragma once
// Animation: the simple clip player for user-interface and decoration motion. It
// holds a list of named clips and plays one at a time; Play always starts the clip
// from its beginning and stops the others. Sampled by the animation system after
// Update, like the Animator. Float curves ("alpha") are readable with GetFloat and
// reach registered property setters (AnimatedProperties.h).
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/PoseBinding.h"
#include "engine/core/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Once: stops at the end (holding the last frame). ClampForever: holds the last frame
// and keeps playing. Default: the component's mode, else the clip's loop flag.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

struct AnimationState {
    std::string name;
    ClipPtr clip;
    float time = 0.0f; // seconds
    float speed = 1.0f;
    WrapMode wrapMode = WrapMode::Default;
    bool enabled = false; // playing

    float length() const { return clip ? clip->length() : 0.0f; }
    float normalizedTime() const { return clip ? time / clip->length() : 0.0f; }
};

class Animation final : public Behaviour {
public:
    void Reflect(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

    // Plays the default clip, or the clip with that name; false (with a warning) when
    // there is none.
    bool Play();
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const { return m_playing >= 0; }
    // Writes the pose of the playing clip at its current time, without advancing.
    void Sample();

    // Adds a clip under name (default: the clip's own name), replacing one of that name.
    void AddClip(ClipPtr clip, std::string_view name = {});
    int GetClipCount() const { return static_cast<int>(m_states.size()); }
    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;
    // The default clip's name; SetDefaultClip picks one of the added clips.
    const std::string& defaultClip() const;
    bool SetDefaultClip(std::string_view name);

    WrapMode wrapMode() const { return m_wrapMode; }
    void SetWrapMode(WrapMode mode) { m_wrapMode = mode; }
    bool playAutomatically() const { return m_playAutomatically; }
    void SetPlayAutomatically(bool on) { m_playAutomatically = on; }
    AnimationUpdateMode updateMode() const { return m_updateMode; }
    void SetUpdateMode(AnimationUpdateMode mode) { m_updateMode = mode; }

    // The last sampled value of a float channel; fallback when no clip has that channel.
    float GetFloat(std::string_view channel, float fallback = 0.0f) const;

    // One update of the playing clip; the animation system calls it every frame.
    void Advance(float deltaSeconds);

private:
    int Find(std::string_view name) const;
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void EnsureBound();
    void Write(const AnimationState& s, float clipTime);

    // Authored fields: clip asset names under anims/.
    std::string m_clip;
    std::vector<std::string> m_clips;
    bool m_playAutomatically = true;
    WrapMode m_wrapMode = WrapMode::Default;
    AnimationUpdateMode m_updateMode = AnimationUpdateMode::Normal;

    std::vector<AnimationState> m_states;
    int m_default = -1;
    int m_playing = -1;
    bool m_loaded = false;
    PoseBinding m_binding;
    std::vector<int> m_stateBindings;
    bool m_bindDirty = true;
};

} // namespace eng
