#pragma once
// Animator: runs an AnimatorController on the parts below its object. One layer: a
// current state, and during a cross-fade a next state blended in linearly. Requests
// (Play, CrossFade) take effect at once for the state queries; time advances and the
// pose is written when the animation system samples, after Update and its routines.
//
// Normalised time counts whole loops (1.5 = half way through the second loop) and
// keeps growing past 1 on a non-looping state, whose pose holds its last frame.
// Calling Play or CrossFade with the state that is already playing, without a time
// offset, changes nothing; pass an offset (0) to restart it.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/PoseBinding.h"
#include "engine/core/Component.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using AnimatorUpdateMode = AnimationUpdateMode;

// What a state query returns (a copy: it does not follow later changes).
struct AnimatorStateInfo {
    std::string name;          // empty when there is no such state
    float normalizedTime = 0.0f;
    float length = 0.0f;       // seconds at speed 1 (a blend: weighted over its clips)
    float speed = 1.0f;        // the state's own speed
    bool loop = false;

    // True for the state's name, also in the "Base Layer.NAME" form.
    bool IsName(std::string_view stateName) const;
};

// An authored override: the clip named m_original (a clip's name, not its asset path)
// is replaced by the clip asset m_clip wherever the controller uses it.
struct ClipOverrideEntry {
    std::string m_original;
    std::string m_clip;
    void Reflect(Fields& f);
};

// A runtime override pair; clip is nullptr when the original is kept.
struct ClipOverride {
    std::string original;
    ClipPtr clip;
};

class Animator final : public Behaviour {
public:
    static constexpr float NO_OFFSET = -std::numeric_limits<float>::infinity();

    void Reflect(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

    // The controller, by asset name ("player" -> anims/controllers/player.json) or as data.
    bool SetController(std::string_view name);
    void SetController(ControllerPtr controller);
    const AnimatorController* controller() const { return m_ctrl.get(); }

    float speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    AnimatorUpdateMode updateMode() const { return m_updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { m_updateMode = mode; }
    // Off (the default): switching the object off and on again restarts the default state.
    bool keepStateOnDisable() const { return m_keepStateOnDisable; }
    void SetKeepStateOnDisable(bool keep) { m_keepStateOnDisable = keep; }

    // layer must be 0 or -1 (the only layer). False, with a warning, for an unknown state.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = NO_OFFSET);
    // Blends into state over normalizedDuration of the target state's length.
    bool CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = NO_OFFSET);
    // The same with the duration in seconds.
    bool CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float normalizedTimeOffset = NO_OFFSET);

    // Float parameters. Unknown names warn and are ignored (GetFloat gives 0). A clip
    // curve named like a parameter drives it while its state plays.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const; // empty name unless in transition
    bool IsInTransition(int layer) const;
    bool HasState(int layer, std::string_view state) const;

    // Clip overrides by original clip name: one controller, different clips per object.
    // GetClipOverrides lists every clip the controller uses, in order of first use.
    std::vector<ClipOverride> GetClipOverrides() const;
    void ApplyClipOverrides(const std::vector<ClipOverride>& overrides);
    void SetClipOverride(std::string_view originalClipName, ClipPtr clip); // nullptr: back to the original
    void ClearClipOverrides();

    // One update: advances time by deltaSeconds × speed, runs transitions and writes
    // the pose. The animation system calls it every frame; tests and tools may too.
    void Advance(float deltaSeconds);
    // Finds the animated parts again (after parts were added, renamed or replaced).
    void Rebind() { m_bindDirty = true; }

private:
    struct Cursor {
        int state = -1;
        float time = 0.0f; // normalised
    };

    int ResolveState(std::string_view state, int layer, const char* what) const;
    bool StartFade(int state, float seconds, float normalizedTimeOffset);
    void Restart();
    void EnsureBound();
    const ClipPtr& EffectiveClip(const ClipPtr& clip) const;
    float StateLength(int state) const;
    void MotionWeights(int state, std::vector<float>& out) const;
    void AdvanceCursor(Cursor& c, float step) const;
    void RunExits();
    void AddState(const Cursor& c, float weight);
    AnimatorStateInfo Info(const Cursor& c) const;
    void LoadAuthoredOverrides();

    // Authored fields.
    std::string m_controller;
    float m_speed = 1.0f;
    AnimatorUpdateMode m_updateMode = AnimatorUpdateMode::Normal;
    bool m_keepStateOnDisable = false;
    std::vector<ClipOverrideEntry> m_clipOverrides;

    // Runtime.
    ControllerPtr m_ctrl;
    std::vector<ClipOverride> m_overrides;
    std::vector<float> m_params;
    Cursor m_current;
    Cursor m_next;
    bool m_inTransition = false;
    bool m_fromSnapshot = false; // an interrupted fade: blend out of the last written pose
    float m_fadeDuration = 0.0f;
    float m_fadeElapsed = 0.0f;
    bool m_wasDisabled = false;

    PoseBinding m_binding;
    bool m_bindDirty = true;
    std::vector<std::vector<int>> m_stateBindings; // per state, per motion: binding index
    std::vector<int> m_curveParams;                 // per curve channel: parameter or -1
    mutable std::vector<float> m_weights;           // scratch, sized at bind
};

} // namespace eng
