#pragma once
// MovEffect: a timeline sequencer of particle tracks. Each EffectHelper track starts at
// a time or when another track triggers it, travels from a start point to an end point,
// fires further tracks and sound cues, and ends by time, by trigger or on arrival.
//
// The sequence does not drive itself: its owner calls OnUpdate() once a frame (it uses
// the frame's scaled delta time) until it answers true. Tracks are usually children of
// the sequence; the children named "StartPos", "EndPos" and "LookPos" are its markers.
// Track particle systems should not play on awake: a track plays its system when it
// starts.
//
// EffectTrigger and EffectSoundTrigger are plain records authored on a track.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Fields;
class ParticleSystem;
class Transform;
} // namespace eng

class MovEffect;

// What a trigger or cue compares: the track's clock, its end, or its travel progress.
enum class EffectTriggerType : int32_t { Time = 0, End = 1, Move = 2 };
enum class EffectStartType : int32_t { Time = 0, Trigger = 1 };
enum class EffectEndType : int32_t { Time = 0, Trigger = 1, Move = 2 };
// Which stored point a track's travel starts or ends at.
enum class EffectLoc : int32_t { Invalid = -1, FromPos = 0, ToPos = 1 };

// Starts or ends the track named m_effectName when its condition is met.
struct EffectTrigger {
    EffectTriggerType m_nTriggerType = EffectTriggerType::Time;
    float m_val = 0.0f;       // the track time or travel progress at which it fires
    int m_effectID = -1;      // listed on the sequence when fired; -1 for none
    std::string m_effectName; // the track it starts or ends
    bool m_inheritMovement = false; // the started track travels this track's path
    bool m_stopEffect = false;
    bool m_startEffect = true;
    bool m_triggered = false;
    bool m_effectTriggered = false; // the named track was found and reached

    void SetUp();
    void ResetTrigger();
    void Reflect(eng::Fields& f);
};

// A sound cue on a track. The sequencer only marks it fired and tells the sequence's
// sound handler, if one is set.
struct EffectSoundTrigger {
    EffectTriggerType m_nTriggerType = EffectTriggerType::Time;
    float m_val = 0.0f;
    bool m_loop = false;
    bool m_startEffect = false;
    std::string m_soundEvent;
    bool m_triggered = false;
    bool m_bSoundTriggered = false;

    void SetUp();
    void ResetTrigger();
    bool OnTrigger() { return true; }
    void OnEnd() {}
    void Reflect(eng::Fields& f);
};

// One track: a particle system on this object that starts, travels and ends.
class EffectHelper : public eng::Behaviour {
public:
    using TRIGGER = EffectTriggerType;
    using START = EffectStartType;
    using END = EffectEndType;
    using loc = EffectLoc;

    std::string m_name;
    START m_startType = START::Time;
    float m_startTime = 0.0f;
    END m_endType = END::Time;
    float m_endTime = 1.0f;
    glm::vec3 m_scale{1.0f};
    loc m_from = loc::Invalid;
    loc m_to = loc::Invalid;
    glm::vec2 m_vMovementFactor{1.0f, 0.0f}; // initial travel speed (per second) and its acceleration
    bool m_started = false;
    bool m_running = false;
    bool m_triggered = false;
    bool m_endTriggered = false;
    float m_timer = 0.0f;
    float m_movementTimer = 0.0f; // travel progress: 0 at the start point, 1 at the end point
    float m_movementFactor = 1.0f;
    float m_movementFactorAcc = 0.0f;
    glm::vec3 m_fromPos{0.0f};
    glm::vec3 m_toPos{0.0f};
    float m_timeScaler = 1.0f;
    float m_stateTime = 0.0f; // delay between being triggered and starting
    eng::Ref<eng::Transform> m_startMarker;
    eng::Ref<eng::Transform> m_endMarker;
    eng::Ref<eng::Transform> m_lookAtMarker;
    std::vector<EffectTrigger> m_triggers;
    std::vector<EffectSoundTrigger> m_soundTriggers;
    eng::Ref<eng::ParticleSystem> m_effect;
    float m_playerZOffest = 5.0f;

    // Applies m_scale and the movement factors and prepares the triggers; once, when
    // the sequence is created.
    void SetUp();
    // Back to before the start: flags, clocks, triggers; the system stopped and cleared.
    void Stop();
    // One frame of the track; true when it is done.
    bool OnUpdate(MovEffect& sequence, float dt);

    // Positions given here win over the markers; without them a track starting with
    // a start or end marker travels from or to that marker's position.
    void SetFromToPos(const glm::vec3& from, const glm::vec3& to)
    {
        SetFromPos(from);
        SetToPos(to);
    }
    void SetFromPos(const glm::vec3& pos)
    {
        m_fromPos = pos;
        m_fromSet = true;
    }
    void SetToPos(const glm::vec3& pos)
    {
        m_toPos = pos;
        m_toSet = true;
    }
    void GetPositionFromLoc(glm::vec3& from, glm::vec3& to) const;

    void Awake() override;
    void OnEnable() override;
    void Reflect(eng::Fields& f) override;

private:
    eng::ParticleSystem* System() const;
    bool SystemActive() const; // alive or playing
    void Begin();
    void Fire(MovEffect& sequence, EffectTrigger& trigger);
    void FireSound(MovEffect& sequence, EffectSoundTrigger& cue);
    void OnStopped(MovEffect& sequence, float dt);
    void HideMarkers();

    bool m_fromSet = false; // m_fromPos came from a caller, not from a marker
    bool m_toSet = false;
};

class MovEffect : public eng::Behaviour {
public:
    using SoundHandler = std::function<void(const EffectSoundTrigger&)>;

    std::vector<eng::Ref<EffectHelper>> m_spellHelpers;
    std::vector<EffectTrigger> m_activatedTriggers; // fired triggers with an id, oldest first
    float m_time = 0.0f;
    bool m_paused = false;
    bool m_bFinished = false;
    bool m_bTriggered = false; // some trigger with an id fired since the last play
    int m_nHandle = -1;
    float m_fDelayTime = 0.0f;
    bool TEST = false; // set before the first frame to play on its own at start
    bool m_immediate = false;
    eng::Ref<eng::Transform> m_startMarker;
    eng::Ref<eng::Transform> m_endMarker;
    eng::Ref<eng::Transform> m_lookAtMarker;

    void Play(float delayTimer = 0.0f);
    // One frame of the sequence; true when finished or paused.
    bool OnUpdate();
    void Stop();
    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }
    bool IsPlaying() const { return !m_bFinished && !m_paused; }
    bool IsFinished() const { return m_bFinished; }
    bool IsTriggered() const { return m_bTriggered; }
    bool IsImmediate() const { return m_immediate; }
    void SetImmediate(bool immediate) { m_immediate = immediate; }

    const std::vector<EffectTrigger>& GetActivatedTriggers() const { return m_activatedTriggers; }
    bool IsTriggerActivated(int nIndex, bool bRemove);
    EffectHelper* GetEffectHelperByName(const std::string& sName) const;
    EffectHelper* GetEffectHelperByIndex(int nIndex) const;

    void SetFromToPos(const glm::vec3& from, const glm::vec3& to);
    void SetFromPos(const glm::vec3& pos);
    void SetToPos(const glm::vec3& pos);
    void HideTestNodes();

    void SetDelayTime(float t) { m_fDelayTime = t; }
    // The caller's own handle for this sequence (hides the engine handle, which stays
    // reachable as eng::Object::GetHandle()).
    int GetHandle() const { return m_nHandle; }
    void SetHandle(int h) { m_nHandle = h; }

    const std::string& Name() const;
    void SetName(std::string name);

    // Releases a loaded sequence: its object goes at the end of the frame. No-op for none.
    static void Unload(MovEffect* effect);

    // Told about every sound cue as it fires; none by default (cues are only marked).
    void SetSoundHandler(SoundHandler handler) { m_soundHandler = std::move(handler); }

    void Awake() override;
    void Start() override;
    void Reflect(eng::Fields& f) override;

private:
    friend class EffectHelper;
    void ListTrigger(const EffectTrigger& trigger);
    void OnSoundCue(const EffectSoundTrigger& cue) const;

    SoundHandler m_soundHandler;
};
