/*
 * Runs a sequence of particle tracks that can start and end one another. Play resets and shows the
 * sequence, after which MovEffect::OnUpdate needs a call each frame to advance the clock and every
 * EffectHelper. A helper waits for its start time or a trigger, then moves along its path while
 * its system lives. Its triggers reach other helpers by name, queue up for IsTriggerActivated, or
 * go to the sound handler. The sequence is finished once every helper has run and its particles
 * are gone; Stop makes all of it ready to play again.
 */
#include "motion/MovEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(EffectHelper)
ENG_REGISTER_COMPONENT(MovEffect)

// ---- EffectTrigger, EffectSoundTrigger ----

void EffectTrigger::SetUp()
{
    m_triggered = false;
    // Derived from the authored m_stopEffect; Fire reads it to choose between starting and ending
    // the target.
    m_startEffect = !m_stopEffect;
    // With id -1 an End trigger still acts on its named target, but Fire does not add it to the
    // sequence's list.
    if (m_nTriggerType == EffectTriggerType::End) {
        m_val = 0.0f;
        m_effectID = -1;
    }
}

// Clears only what a play has changed and keeps the authored values, so the trigger can fire again
// in the next play.
void EffectTrigger::ResetTrigger()
{
    m_triggered = false;
    m_effectTriggered = false;
}

void EffectTrigger::Reflect(eng::Fields& f)
{
    f.Field("m_nTriggerType", m_nTriggerType);
    f.Field("m_val", m_val);
    f.Field("m_effectID", m_effectID);
    f.Field("m_effectName", m_effectName);
    f.Field("m_inheritMovement", m_inheritMovement);
    f.Field("m_stopEffect", m_stopEffect);
    f.Field("m_startEffect", m_startEffect);
    f.Field("m_triggered", m_triggered);
    f.Field("m_effectTriggered", m_effectTriggered);
}

// EffectHelper::OnUpdate skips a cue without this flag, so it has to be set before the first play.
void EffectSoundTrigger::SetUp() { m_startEffect = true; }

void EffectSoundTrigger::ResetTrigger()
{
    m_triggered = false;
    m_bSoundTriggered = false;
}

void EffectSoundTrigger::Reflect(eng::Fields& f)
{
    f.Field("m_nTriggerType", m_nTriggerType);
    f.Field("m_val", m_val);
    f.Field("m_loop", m_loop);
    f.Field("m_startEffect", m_startEffect);
    f.Field("m_soundEvent", m_soundEvent);
    f.Field("m_triggered", m_triggered);
    f.Field("m_bSoundTriggered", m_bSoundTriggered);
}

// ---- EffectHelper ----

void EffectHelper::Reflect(eng::Fields& f)
{
    f.Field("m_name", m_name);
    f.Field("m_startType", m_startType);
    f.Field("m_startTime", m_startTime);
    f.Field("m_endType", m_endType);
    f.Field("m_endTime", m_endTime);
    f.Field("m_scale", m_scale);
    f.Field("m_from", m_from);
    f.Field("m_to", m_to);
    f.Field("m_vMovementFactor", m_vMovementFactor);
    f.Field("m_started", m_started);
    f.Field("m_running", m_running);
    f.Field("m_triggered", m_triggered);
    f.Field("m_endTriggered", m_endTriggered);
    f.Field("m_timer", m_timer);
    f.Field("m_movementTimer", m_movementTimer);
    f.Field("m_movementFactor", m_movementFactor);
    f.Field("m_movementFactorAcc", m_movementFactorAcc);
    f.Field("m_fromPos", m_fromPos);
    f.Field("m_toPos", m_toPos);
    f.Field("m_timeScaler", m_timeScaler);
    f.Field("m_stateTime", m_stateTime);
    f.Field("m_startMarker", m_startMarker);
    f.Field("m_endMarker", m_endMarker);
    f.Field("m_lookAtMarker", m_lookAtMarker);
    f.Field("m_triggers", m_triggers);
    f.Field("m_soundTriggers", m_soundTriggers);
    f.Field("m_effect", m_effect);
    f.Field("m_playerZOffest", m_playerZOffest);
}

void EffectHelper::Awake()
{
    if (!m_effect)
        m_effect = GetComponent<eng::ParticleSystem>();
    if (!m_effect)
        m_effect = GetComponentInChildren<eng::ParticleSystem>(true);
    if (eng::ParticleSystem* ps = System())
        ps->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
    HideMarkers();
}

void EffectHelper::OnEnable()
{
    // Showing the sequence must not set off a system that plays on awake before its
    // track has started.
    if (!m_running)
        if (eng::ParticleSystem* ps = System())
            ps->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
}

eng::ParticleSystem* EffectHelper::System() const { return m_effect.Get(); }

// Live particles count as well as playing, so a track that has stopped emitting is not over until
// its last particle has died.
bool EffectHelper::SystemActive() const
{
    const eng::ParticleSystem* ps = System();
    return ps && (ps->IsAlive() || ps->isPlaying());
}

void EffectHelper::SetUp()
{
    // Multiplies the current scale, so SetUp must run once per helper: a scale of 2 with m_scale
    // 1.5 becomes 3, and a second call would make it 4.5.
    transform().SetLocalScale(transform().localScale() * m_scale);
    m_movementFactor = m_vMovementFactor.x;
    m_movementFactorAcc = m_vMovementFactor.y;
    for (EffectTrigger& t : m_triggers)
        t.SetUp();
    for (EffectSoundTrigger& s : m_soundTriggers)
        s.SetUp();
}

void EffectHelper::Stop()
{
    m_started = m_running = m_triggered = m_endTriggered = false;
    m_timer = 0.0f;
    m_movementTimer = 0.0f;
    // OnUpdate accelerates m_movementFactor in place, so the starting speed has to be restored
    // from m_vMovementFactor for the next play.
    m_movementFactor = m_vMovementFactor.x;
    m_movementFactorAcc = m_vMovementFactor.y;
    if (eng::ParticleSystem* ps = System())
        ps->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
    for (EffectTrigger& t : m_triggers)
        t.ResetTrigger();
    for (EffectSoundTrigger& s : m_soundTriggers)
        s.ResetTrigger();
    HideMarkers();
}

void EffectHelper::HideMarkers()
{
    if (m_startMarker)
        m_startMarker->gameObject().SetActive(false);
    if (m_endMarker)
        m_endMarker->gameObject().SetActive(false);
}

void EffectHelper::GetPositionFromLoc(glm::vec3& from, glm::vec3& to) const
{
    // Each end can be redirected to the other position. With both redirected the path runs
    // backwards; with only one, both ends coincide and the track stays at that point.
    from = m_from == loc::ToPos ? m_toPos : m_fromPos;
    to = m_to == loc::FromPos ? m_fromPos : m_toPos;
}

void EffectHelper::Begin()
{
    // Running before the object is shown, so that OnEnable leaves the system alone.
    m_started = true;
    m_running = true;
    // A position marked as set takes precedence over its marker. Markers are read once here, so
    // moving one later does not change the path of a running track.
    if (!m_fromSet && m_startMarker)
        m_fromPos = m_startMarker->position();
    if (!m_toSet && m_endMarker)
        m_toPos = m_endMarker->position();
    gameObject().SetActive(true);
    if (eng::ParticleSystem* ps = System())
        ps->Play();
    // Until now m_timer may have counted the start delay; from here on it measures the running
    // time that Time triggers and END::Time compare with.
    m_triggered = false;
    m_timer = 0.0f;
    m_movementTimer = 0.0f;
}

void EffectHelper::Fire(MovEffect& sequence, EffectTrigger& trigger)
{
    // Marked fired whatever its id: a trigger that fired again every frame would keep
    // resetting its target's start delay.
    trigger.m_triggered = true;
    if (EffectHelper* target = sequence.GetEffectHelperByName(trigger.m_effectName)) {
        // Ending is a request: the target reads m_endTriggered in its own OnUpdate, and acts on it
        // only if its m_endType is Trigger.
        if (!trigger.m_startEffect) {
            target->m_endTriggered = true;
        } else if (!target->m_started) { // a track starts once per play
            target->m_triggered = true;
            target->m_timer = 0.0f;
            // The target takes over this track's path. Set positions are passed on besides the
            // markers, because Begin prefers them.
            if (trigger.m_inheritMovement && target != this) {
                target->m_startMarker = m_startMarker;
                target->m_endMarker = m_endMarker;
                if (m_fromSet)
                    target->SetFromPos(m_fromPos);
                if (m_toSet)
                    target->SetToPos(m_toPos);
            }
        }
        trigger.m_effectTriggered = true;
    }
    // Listing does not depend on a target being found, so a trigger with an id can serve purely as
    // a signal to code that polls the sequence.
    if (trigger.m_effectID >= 0)
        sequence.ListTrigger(trigger);
}

void EffectHelper::FireSound(MovEffect& sequence, EffectSoundTrigger& cue)
{
    cue.m_triggered = true;
    cue.m_bSoundTriggered = cue.OnTrigger();
    sequence.OnSoundCue(cue);
}

void EffectHelper::OnStopped(MovEffect& sequence, float dt)
{
    // Sound cues are treated more strictly than the effect triggers below: End cues play, Time
    // cues play only if their time was reached, and a Move cue still waiting stays silent.
    for (EffectSoundTrigger& cue : m_soundTriggers) {
        if (cue.m_triggered)
            continue;
        if (cue.m_nTriggerType == TRIGGER::End || (cue.m_nTriggerType == TRIGGER::Time && m_timer >= cue.m_val))
            FireSound(sequence, cue);
    }
    // Triggers whose moment had not yet passed fire now, so that nothing scheduled
    // after the track's end is lost.
    for (EffectTrigger& trigger : m_triggers) {
        if (trigger.m_triggered)
            continue;
        // Subtracting dt includes moments that fell within this last frame. With m_timer at 2.0
        // and dt 0.1, a Time trigger set for 5.0 passes (5.0 >= 1.9) and fires three seconds
        // early.
        const bool fire = trigger.m_nTriggerType == TRIGGER::End ||
                          (trigger.m_nTriggerType == TRIGGER::Time && trigger.m_val >= m_timer - dt) ||
                          (trigger.m_nTriggerType == TRIGGER::Move && trigger.m_val >= m_movementTimer - dt);
        if (fire)
            Fire(sequence, trigger);
    }
}

// Returns true once the track has run and its particles are gone. A track that has not started
// returns false, so one still waiting for its trigger keeps the whole sequence open.
bool EffectHelper::OnUpdate(MovEffect& sequence, float dt)
{
    if (!m_started) {
        // Time tracks compare the sequence clock. The others need Fire first and then wait
        // m_stateTime on their own m_timer; with m_stateTime 0 they begin at their next update.
        const bool due = m_startType == START::Time ? sequence.m_time >= m_startTime
                                                    : m_triggered && m_timer >= m_stateTime;
        if (due)
            Begin();
    }

    if (m_running) {
        m_timer += dt;
        // The frame moves at the old speed and accelerates afterwards. With m_vMovementFactor (1,
        // 2) and dt 0.5, m_movementTimer goes 0.5, 1.5 while the factor goes 2, 3.
        m_movementTimer += dt * m_movementFactor;
        m_movementFactor += dt * m_movementFactorAcc;
        glm::vec3 from, to;
        GetPositionFromLoc(from, to);
        // The clamp holds the object between the two ends, while Move triggers below compare the
        // unclamped timer and may lie beyond 1.
        transform().SetPosition(from + (to - from) * std::clamp(m_movementTimer, 0.0f, 1.0f));

        for (EffectTrigger& trigger : m_triggers) {
            if (trigger.m_triggered || !trigger.m_startEffect)
                continue;
            if ((trigger.m_nTriggerType == TRIGGER::Time && m_timer >= trigger.m_val) ||
                (trigger.m_nTriggerType == TRIGGER::Move && m_movementTimer >= trigger.m_val))
                Fire(sequence, trigger);
        }
        for (EffectSoundTrigger& cue : m_soundTriggers) {
            if (cue.m_triggered || !cue.m_startEffect)
                continue;
            if ((cue.m_nTriggerType == TRIGGER::Time && m_timer >= cue.m_val) ||
                (cue.m_nTriggerType == TRIGGER::Move && m_movementTimer >= cue.m_val))
                FireSound(sequence, cue);
        }

        // A system that has run out ends the track whatever m_endType says, and a track without a
        // system ends in its first running frame.
        bool ended = !SystemActive();
        if (!ended) {
            const bool byEnd = (m_endType == END::Time && m_timer >= m_endTime) ||
                               (m_endType == END::Trigger && m_endTriggered) ||
                               (m_endType == END::Move && m_movementTimer >= 1.0f);
            if (byEnd) {
                if (m_endType == END::Trigger)
                    m_endTriggered = false;
                // System() cannot be null here, since SystemActive has just found it.
                System()->Stop(); // particles in flight finish on their own
                ended = true;
            }
        }
        if (ended) {
            // m_started stays set, which keeps the track from beginning again until Stop clears
            // it.
            m_running = false;
            OnStopped(sequence, dt);
        }
    } else if (m_triggered) {
        m_timer += dt; // counting down the start delay
    }

    return m_started && !m_running && !SystemActive();
}

// ---- MovEffect ----

void MovEffect::Reflect(eng::Fields& f)
{
    f.Field("m_spellHelpers", m_spellHelpers);
    f.Field("m_time", m_time);
    f.Field("m_paused", m_paused);
    f.Field("m_bFinished", m_bFinished);
    f.Field("m_bTriggered", m_bTriggered);
    f.Field("m_nHandle", m_nHandle);
    f.Field("m_fDelayTime", m_fDelayTime);
    f.Field("TEST", TEST);
    f.Field("m_immediate", m_immediate);
    f.Field("m_startMarker", m_startMarker);
    f.Field("m_endMarker", m_endMarker);
    f.Field("m_lookAtMarker", m_lookAtMarker);
}

void MovEffect::Awake()
{
    if (eng::Transform* t = transform().Find("StartPos"))
        m_startMarker = t;
    if (eng::Transform* t = transform().Find("EndPos"))
        m_endMarker = t;
    if (eng::Transform* t = transform().Find("LookPos"))
        m_lookAtMarker = t;
    // An authored list is kept as it is; only an empty one is filled from the children. The order
    // matters, as helpers update in it and name lookups return the first match.
    if (m_spellHelpers.empty()) {
        std::vector<EffectHelper*> found;
        gameObject().GetComponentsInChildren(found, true);
        m_spellHelpers.assign(found.begin(), found.end());
    }
    for (const auto& ref : m_spellHelpers) {
        EffectHelper* helper = ref.Get();
        if (!helper)
            continue;
        helper->SetUp();
        // Helpers without markers of their own share the sequence's, so one pair of markers can
        // define the path of several tracks.
        if (!helper->m_startMarker)
            helper->m_startMarker = m_startMarker;
        if (!helper->m_endMarker)
            helper->m_endMarker = m_endMarker;
        if (!helper->m_lookAtMarker)
            helper->m_lookAtMarker = m_lookAtMarker;
    }
    TEST = false;
}

void MovEffect::Start()
{
    if (TEST)
        Play(0.0f);
}

void MovEffect::Play(float delayTimer)
{
    // Stop must come first: it resets the helpers, but also marks the sequence finished and hides
    // it, which the lines below undo.
    Stop();
    m_paused = false;
    m_bFinished = false;
    m_bTriggered = false;
    m_time = 0.0f;
    m_fDelayTime = delayTimer;
    gameObject().SetActive(true);
}

// Returns true when there is nothing to advance, being finished or paused. The frame that
// completes the last helper still returns false; the caller sees true on the next call.
bool MovEffect::OnUpdate()
{
    if (m_bFinished || m_paused)
        return true;
    const float dt = eng::Time::deltaTime;
    // Tracks do not run in a delay frame, and any overshoot is dropped: a delay of 0.05 with dt
    // 0.1 ends at -0.05, and m_time starts from 0 in the next frame.
    if (m_fDelayTime > 0.0f) {
        m_fDelayTime -= dt;
        return false;
    }
    gameObject().SetActive(true);
    m_time += dt;
    bool allDone = true;
    // The helper's update stands left of the && so that it runs even after another reported
    // unfinished. A track triggered by one earlier in the list reacts in this frame, one triggered
    // by a later entry in the next.
    for (size_t i = 0; i < m_spellHelpers.size(); ++i)
        if (EffectHelper* helper = m_spellHelpers[i].Get())
            allDone = helper->OnUpdate(*this, dt) && allDone;
    if (allDone)
        m_bFinished = true;
    return false;
}

void MovEffect::Stop()
{
    m_paused = false;
    // Keeps OnUpdate idle until Play clears the flag.
    m_bFinished = true;
    m_bTriggered = false;
    m_activatedTriggers.clear();
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* helper = ref.Get())
            helper->Stop();
    gameObject().SetActive(false);
}

// Searches the triggers queued by ListTrigger. Without bRemove the entry stays and answers again;
// with it one match is taken, so an id queued twice gives true twice.
bool MovEffect::IsTriggerActivated(int nIndex, bool bRemove)
{
    auto it = std::find_if(m_activatedTriggers.begin(), m_activatedTriggers.end(),
                           [nIndex](const EffectTrigger& t) { return t.m_effectID == nIndex; });
    if (it == m_activatedTriggers.end())
        return false;
    if (bRemove)
        m_activatedTriggers.erase(it);
    return true;
}

EffectHelper* MovEffect::GetEffectHelperByName(const std::string& sName) const
{
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* helper = ref.Get(); helper && helper->m_name == sName)
            return helper;
    return nullptr;
}

// An index out of range gives null, and so can a valid one whose reference is empty, so callers
// must check the result.
EffectHelper* MovEffect::GetEffectHelperByIndex(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_spellHelpers.size())
        return nullptr;
    return m_spellHelpers[static_cast<size_t>(nIndex)].Get();
}

void MovEffect::SetFromToPos(const glm::vec3& from, const glm::vec3& to)
{
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* helper = ref.Get())
            helper->SetFromToPos(from, to);
}

void MovEffect::SetFromPos(const glm::vec3& pos)
{
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* helper = ref.Get())
            helper->SetFromPos(pos);
}

void MovEffect::SetToPos(const glm::vec3& pos)
{
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* helper = ref.Get())
            helper->SetToPos(pos);
}

void MovEffect::HideTestNodes()
{
    for (const auto& ref : m_spellHelpers) {
        EffectHelper* helper = ref.Get();
        if (!helper)
            continue;
        if (helper->m_startMarker)
            helper->m_startMarker->gameObject().SetActive(false);
        if (helper->m_endMarker)
            helper->m_endMarker->gameObject().SetActive(false);
    }
}

const std::string& MovEffect::Name() const { return gameObject().name(); }

void MovEffect::SetName(std::string name) { gameObject().SetName(std::move(name)); }

// Destroys the whole object, not just this component; null is ignored.
void MovEffect::Unload(MovEffect* effect)
{
    if (effect)
        eng::Destroy(&effect->gameObject());
}

void MovEffect::ListTrigger(const EffectTrigger& trigger)
{
    // Stores a copy, so resetting the helper's own trigger leaves the queued entry unchanged.
    m_activatedTriggers.push_back(trigger);
    m_bTriggered = true;
}

void MovEffect::OnSoundCue(const EffectSoundTrigger& cue) const
{
    // Without a handler the cue is dropped, although FireSound has already marked it as triggered
    // for this play.
    if (m_soundHandler)
        m_soundHandler(cue);
}
