#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(Animator)

namespace {
bool HasOffset(float normalizedTime) { return normalizedTime > Animator::NO_OFFSET; } // false for -inf and NaN
} // namespace

bool AnimatorStateInfo::IsName(std::string_view stateName) const
{
    // A default info, returned when there is no state to report, has no name and so matches
    // nothing, not even an empty string.
    if (name.empty())
        return false;
    if (stateName == name)
        return true;
    constexpr std::string_view LAYER = "Base Layer.";
    // Accepts "Run" and "Base Layer.Run" alike. The size test comes first, so the second substr
    // cannot start past the end and throw.
    return stateName.size() == LAYER.size() + name.size() && stateName.substr(0, LAYER.size()) == LAYER &&
           stateName.substr(LAYER.size()) == name;
}

void ClipOverrideEntry::Reflect(Fields& f)
{
    f.Field("m_original", m_original);
    f.Field("m_clip", m_clip);
}

void Animator::Reflect(Fields& f)
{
    f.Field("m_controller", m_controller);
    f.Field("m_speed", m_speed);
    f.Field("m_updateMode", m_updateMode);
    f.Field("m_keepStateOnDisable", m_keepStateOnDisable);
    f.Field("m_clipOverrides", m_clipOverrides);
}

void Animator::OnValidate()
{
    // Reports broken controller and clip files when the scene or template loads,
    // rather than when the object first animates.
    if (!m_controller.empty())
        AnimatorController::Load(m_controller);
    for (const ClipOverrideEntry& e : m_clipOverrides)
        AnimationClip::Load(e.m_clip);
}

void Animator::Awake()
{
    // A controller already set from code wins over the authored name.
    if (!m_ctrl && !m_controller.empty())
        SetController(m_controller);
    LoadAuthoredOverrides();
}

void Animator::OnEnable()
{
    AnimationSystem::Get().Add(*this);
    // Restart also puts parameters back to their defaults, so values given through SetFloat before
    // the object was switched off are lost unless m_keepStateOnDisable is set.
    if (m_wasDisabled && !m_keepStateOnDisable)
        Restart(); // switching the object off and on again replays from the default state
    m_wasDisabled = false;
}

void Animator::OnDisable()
{
    AnimationSystem::Get().Remove(*this);
    m_wasDisabled = true;
}

void Animator::LoadAuthoredOverrides()
{
    // An override whose file fails to load is skipped, which leaves the controller's own clip
    // playing.
    for (const ClipOverrideEntry& e : m_clipOverrides)
        if (ClipPtr clip = AnimationClip::Load(e.m_clip))
            SetClipOverride(e.m_original, std::move(clip));
}

bool Animator::SetController(std::string_view name)
{
    m_controller = std::string(name);
    ControllerPtr c = AnimatorController::Load(name); // logs what is wrong with the file
    // A failed load passes null on, so the previous controller is dropped and Advance does nothing
    // until another one is set.
    SetController(c);
    return c != nullptr;
}

void Animator::SetController(ControllerPtr controller)
{
    m_ctrl = std::move(controller);
    m_bindDirty = true;
    Restart();
}

void Animator::Restart()
{
    m_params.clear();
    m_current = {};
    m_next = {};
    m_inTransition = false;
    m_fromSnapshot = false;
    m_fadeElapsed = m_fadeDuration = 0.0f;
    if (!m_ctrl || m_ctrl->m_states.empty())
        return;
    // m_params runs parallel to the controller's parameter list; FindParameter's index is used
    // directly in both. With no states it stays empty, which is why readers check the index
    // against its size.
    for (const AnimatorParameter& p : m_ctrl->m_parameters)
        m_params.push_back(p.defaultValue);
    m_current.state = std::clamp(m_ctrl->m_defaultState, 0, static_cast<int>(m_ctrl->m_states.size()) - 1);
}

// Returns a reference either into m_overrides or to the argument itself, so it must not be held
// across a change of overrides.
const ClipPtr& Animator::EffectiveClip(const ClipPtr& clip) const
{
    if (clip)
        for (const ClipOverride& o : m_overrides)
            if (o.clip && o.original == clip->name())
                return o.clip;
    return clip;
}

void Animator::EnsureBound()
{
    if (!m_bindDirty && m_binding.HasRoot())
        return;
    if (!m_binding.HasRoot())
        m_binding.Reset(transform());
    else
        m_binding.Rebind();
    // Kept parallel to the controller: entry [s][i] belongs to motion i of state s, and AddState
    // relies on the same indices. Motions without a clip are bound too, so that the positions
    // still line up.
    m_stateBindings.assign(m_ctrl->m_states.size(), {});
    size_t maxMotions = 1;
    for (size_t s = 0; s < m_ctrl->m_states.size(); ++s) {
        const AnimatorStateDef& def = m_ctrl->m_states[s];
        for (const BlendMotion& m : def.motions)
            m_stateBindings[s].push_back(m_binding.Bind(EffectiveClip(m.clip)));
        maxMotions = std::max(maxMotions, def.motions.size());
    }
    // Links each curve to the parameter of the same name; a negative index means that no parameter
    // takes its value.
    m_curveParams.assign(static_cast<size_t>(m_binding.curveCount()), -1);
    for (int i = 0; i < m_binding.curveCount(); ++i)
        m_curveParams[i] = m_ctrl->FindParameter(m_binding.CurveName(i));
    m_weights.assign(maxMotions, 0.0f);
    m_bindDirty = false;
}

// Fills the first n entries of out with weights that sum to 1, n being the state's motion count.
// The buffer may be longer, and what lies beyond n is left over from other states. Thresholds are
// expected in ascending order.
void Animator::MotionWeights(int state, std::vector<float>& out) const
{
    const AnimatorStateDef& def = m_ctrl->m_states[state];
    const size_t n = def.motions.size();
    if (out.size() < n)
        out.resize(n);
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    if (n == 0)
        return;
    if (n == 1 || def.blendParameter < 0 || def.blendParameter >= static_cast<int>(m_params.size())) {
        out[0] = 1.0f;
        return;
    }
    const float p = m_params[def.blendParameter];
    if (p <= def.motions.front().threshold) {
        out[0] = 1.0f;
        return;
    }
    if (p >= def.motions.back().threshold) {
        out[n - 1] = 1.0f;
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const float a = def.motions[i].threshold;
        const float b = def.motions[i + 1].threshold;
        if (p >= a && p < b) {
            // With thresholds 0 and 2 and a parameter of 0.5, f is 0.25, so the lower motion gets
            // 0.75 and the upper one 0.25.
            const float f = b > a ? (p - a) / (b - a) : 1.0f;
            out[i] = 1.0f - f;
            out[i + 1] = f;
            return;
        }
    }
    // Reached when the parameter is NaN, since every comparison above is then false; the last
    // motion plays instead of none.
    out[n - 1] = 1.0f;
}

// Seconds one pass of the state takes at speed 1: the clip lengths averaged by blend weight. Clips
// of 1 s and 2 s weighted 0.75 and 0.25 give 1.25 s. Overwrites m_weights, so it must not be
// called while a caller is still reading weights from there.
float Animator::StateLength(int state) const
{
    if (!m_ctrl || state < 0 || state >= static_cast<int>(m_ctrl->m_states.size()))
        return 0.0f;
    const AnimatorStateDef& def = m_ctrl->m_states[state];
    MotionWeights(state, m_weights);
    float length = 0.0f;
    for (size_t i = 0; i < def.motions.size(); ++i) {
        const ClipPtr& clip = EffectiveClip(def.motions[i].clip);
        length += m_weights[i] * (clip ? clip->length() : 1.0f);
    }
    return length > 1e-6f ? length : 1.0f;
}

void Animator::AdvanceCursor(Cursor& c, float step) const
{
    if (c.state < 0)
        return;
    // Time counts passes, not seconds, and is not wrapped: 0.1 s in a 1.25 s state at speed 1 adds
    // 0.08. When a blend parameter changes the length, the phase therefore stays continuous.
    c.time += step * m_ctrl->m_states[c.state].speed / StateLength(c.state);
}

void Animator::RunExits()
{
    // A chain of zero-length exits may pass several states in one update; the bound
    // keeps a cycle of them from spinning.
    for (int guard = 0; guard < 8 && !m_inTransition; ++guard) {
        const AnimatorStateDef& def = m_ctrl->m_states[m_current.state];
        const AnimatorExit& exit = def.exit;
        if (exit.target < 0 || m_current.time < exit.exitTime)
            return;
        // The part of this update that fell after the exit time belongs to the target.
        const float overshoot = def.speed != 0.0f
                                    ? (m_current.time - exit.exitTime) * StateLength(m_current.state) / std::fabs(def.speed)
                                    : 0.0f;
        // A duration that is not fixed is a fraction of the target's length, as in CrossFade.
        const float duration = exit.fixedDuration ? exit.duration : exit.duration * StateLength(exit.target);
        m_next = {exit.target, 0.0f};
        AdvanceCursor(m_next, overshoot);
        // The fade would already be over, so the target becomes current at once and its own exit
        // is tested on the next turn. Otherwise the fade starts partly done: 0.5 s with an
        // overshoot of 0.2 s begins at weight 0.4.
        if (duration <= overshoot) {
            m_current = m_next;
            continue;
        }
        m_inTransition = true;
        m_fromSnapshot = false;
        m_fadeDuration = duration;
        m_fadeElapsed = overshoot;
    }
}

void Animator::AddState(const Cursor& c, float weight)
{
    if (c.state < 0 || weight <= 0.0f)
        return;
    const AnimatorStateDef& def = m_ctrl->m_states[c.state];
    MotionWeights(c.state, m_weights);
    for (size_t i = 0; i < def.motions.size(); ++i) {
        const float w = m_weights[i] * weight;
        const ClipPtr& clip = EffectiveClip(def.motions[i].clip);
        if (w <= 0.0f || !clip)
            continue;
        // A looping state at 2.25 samples phase 0.25, and floor also wraps negative times, so
        // -0.25 gives 0.75. Other states hold their first or last pose.
        const float phase = def.loop ? c.time - std::floor(c.time) : std::clamp(c.time, 0.0f, 1.0f);
        // Blended clips share one phase, scaled by each clip's own length, so a walk and a run of
        // different lengths keep in step.
        m_binding.Add(m_stateBindings[c.state][i], phase * clip->length(), w);
    }
}

void Animator::Advance(float deltaSeconds)
{
    if (!m_ctrl || m_ctrl->m_states.empty() || !std::isfinite(deltaSeconds))
        return;
    EnsureBound();
    if (m_current.state < 0)
        Restart();
    // m_speed scales fades as well as clips: at speed 2 a 0.5 s fade takes 0.25 s.
    const float step = deltaSeconds * m_speed;
    AdvanceCursor(m_current, step);
    if (m_inTransition) {
        AdvanceCursor(m_next, step);
        // A negative speed plays the states backwards but never rewinds the fade.
        m_fadeElapsed += std::max(step, 0.0f);
        if (m_fadeElapsed >= m_fadeDuration) {
            m_current = m_next;
            m_inTransition = false;
            m_fromSnapshot = false;
        }
    }
    // Runs after the fade check, so a state that has just become current can take its own exit in
    // the same update.
    if (!m_inTransition)
        RunExits();

    m_binding.Begin();
    if (m_inTransition) {
        // The duration is above zero here: StartFade and RunExits both switch at once instead of
        // starting an empty fade.
        const float w = std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
        if (m_fromSnapshot)
            m_binding.AddSnapshot(1.0f - w);
        else
            AddState(m_current, 1.0f - w);
        AddState(m_next, w);
    } else {
        AddState(m_current, 1.0f);
    }
    if (!m_binding.Write())
        m_bindDirty = true; // a part went away: look the parts up again next time
    // Runs after sampling, so a curve that drives a blend parameter affects the weights from the
    // next Advance on. A sampled curve overwrites what SetFloat stored under that name; curves not
    // sampled leave it alone.
    for (int i = 0; i < m_binding.curveCount(); ++i)
        if (m_curveParams[i] >= 0 && m_binding.CurveSampled(i))
            m_params[m_curveParams[i]] = m_binding.CurveValue(i);
}

int Animator::ResolveState(std::string_view state, int layer, const char* what) const
{
    // The message is built only when there is one: a state change allocates nothing.
    const auto where = [&] { return "Animator on \"" + gameObject().Path() + "\": " + what + "(\"" + std::string(state) + "\"): "; };
    if (layer != -1 && layer != 0) {
        Log::Warning(where() + "layer " + std::to_string(layer) + " does not exist");
        return -1;
    }
    if (!m_ctrl) {
        Log::Warning(where() + "no controller");
        return -1;
    }
    const int index = m_ctrl->FindState(state);
    if (index < 0)
        Log::Warning(where() + "state could not be found");
    return index;
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime)
{
    const int index = ResolveState(state, layer, "Play");
    if (index < 0)
        return false;
    // Without an offset, asking for the state already playing changes nothing, so the call may be
    // repeated every frame. If that state is being faded in, the fade is cut short and its time is
    // kept.
    if (!HasOffset(normalizedTime)) {
        if (!m_inTransition && index == m_current.state)
            return true;
        m_current = m_inTransition && index == m_next.state ? m_next : Cursor{index, 0.0f};
    } else {
        m_current = {index, normalizedTime};
    }
    m_inTransition = false;
    m_fromSnapshot = false;
    return true;
}

bool Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTimeOffset)
{
    const int index = ResolveState(state, layer, "CrossFade");
    if (index < 0)
        return false;
    // The fraction refers to the target's length with overrides and current parameters applied:
    // 0.25 of a 2 s state fades for 0.5 s.
    return StartFade(index, normalizedDuration * StateLength(index), normalizedTimeOffset);
}

bool Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float normalizedTimeOffset)
{
    const int index = ResolveState(state, layer, "CrossFadeInFixedTime");
    if (index < 0)
        return false;
    return StartFade(index, seconds, normalizedTimeOffset);
}

bool Animator::StartFade(int state, float seconds, float normalizedTimeOffset)
{
    const bool offset = HasOffset(normalizedTimeOffset);
    // Written as a negation so that a NaN duration also counts as instant.
    if (!(seconds > 0.0f)) { // instant, like Play
        if (!offset && !m_inTransition && state == m_current.state)
            return true;
        m_current = offset ? Cursor{state, normalizedTimeOffset}
                           : (m_inTransition && state == m_next.state ? m_next : Cursor{state, 0.0f});
        m_inTransition = false;
        m_fromSnapshot = false;
        return true;
    }
    // Already playing or already fading in: repeating the request must not start the fade again.
    if (!offset && ((!m_inTransition && state == m_current.state) || (m_inTransition && state == m_next.state)))
        return true;
    // Going back to the state being left resumes at its current time instead of 0. This has to be
    // read before m_current may be replaced below.
    const Cursor target{state, offset ? normalizedTimeOffset : (state == m_current.state ? m_current.time : 0.0f)};
    if (m_inTransition) {
        // Interrupted: fade out of what is on screen now, so the pose does not jump.
        m_binding.CaptureSnapshot();
        m_fromSnapshot = true;
        // With a snapshot m_current is no longer sampled, only advanced and reported. If A to B is
        // 60% done when C is requested, B is reported as current from then on.
        if (m_fadeElapsed >= 0.5f * m_fadeDuration)
            m_current = m_next; // the state that dominated stays the one queries report
    } else {
        m_fromSnapshot = false;
    }
    m_next = target;
    m_inTransition = true;
    m_fadeDuration = seconds;
    m_fadeElapsed = 0.0f;
    return true;
}

void Animator::SetFloat(std::string_view name, float value)
{
    const int index = m_ctrl ? m_ctrl->FindParameter(name) : -1;
    if (index < 0 || index >= static_cast<int>(m_params.size())) {
        Log::Warning("Animator on \"" + gameObject().Path() + "\": parameter \"" + std::string(name) + "\" does not exist");
        return;
    }
    m_params[index] = value;
}

float Animator::GetFloat(std::string_view name) const
{
    const int index = m_ctrl ? m_ctrl->FindParameter(name) : -1;
    return index >= 0 && index < static_cast<int>(m_params.size()) ? m_params[index] : 0.0f;
}

bool Animator::HasParameter(std::string_view name) const { return m_ctrl && m_ctrl->FindParameter(name) >= 0; }

AnimatorStateInfo Animator::Info(const Cursor& c) const
{
    AnimatorStateInfo info;
    if (!m_ctrl || c.state < 0)
        return info;
    const AnimatorStateDef& def = m_ctrl->m_states[c.state];
    info.name = def.name;
    // Not wrapped, so 2.25 means a quarter into the third pass. The speed reported below is the
    // state's own, without m_speed.
    info.normalizedTime = c.time;
    info.length = StateLength(c.state);
    info.speed = def.speed;
    info.loop = def.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    return layer == 0 || layer == -1 ? Info(m_current) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const
{
    return (layer == 0 || layer == -1) && m_inTransition ? Info(m_next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const { return (layer == 0 || layer == -1) && m_inTransition; }

bool Animator::HasState(int layer, std::string_view state) const
{
    return (layer == 0 || layer == -1) && m_ctrl && m_ctrl->FindState(state) >= 0;
}

std::vector<ClipOverride> Animator::GetClipOverrides() const
{
    std::vector<ClipOverride> out;
    if (!m_ctrl)
        return out;
    for (const AnimatorStateDef& s : m_ctrl->m_states)
        for (const BlendMotion& m : s.motions) {
            // A clip used by several motions is listed once, by name.
            if (!m.clip || std::any_of(out.begin(), out.end(), [&](const ClipOverride& o) { return o.original == m.clip->name(); }))
                continue;
            const ClipPtr& effective = EffectiveClip(m.clip);
            // A null clip means "not overridden". Passing the list back to ApplyClipOverrides is
            // consistent with that, because a null clip there removes the override.
            out.push_back({m.clip->name(), effective != m.clip ? effective : nullptr});
        }
    return out;
}

void Animator::ApplyClipOverrides(const std::vector<ClipOverride>& overrides)
{
    // Merges into the existing overrides; originals not named in the list keep theirs.
    for (const ClipOverride& o : overrides)
        SetClipOverride(o.original, o.clip);
}

void Animator::SetClipOverride(std::string_view originalClipName, ClipPtr clip)
{
    // Replacing an existing entry keeps each original name unique, so the first match in
    // EffectiveClip is the only one.
    auto it = std::find_if(m_overrides.begin(), m_overrides.end(),
                           [&](const ClipOverride& o) { return o.original == originalClipName; });
    if (!clip) {
        if (it != m_overrides.end())
            m_overrides.erase(it);
    } else if (it != m_overrides.end()) {
        it->clip = std::move(clip);
    } else {
        m_overrides.push_back({std::string(originalClipName), std::move(clip)});
    }
    // Cursors are left alone, so a clip swapped during play continues at the same normalised time.
    m_bindDirty = true;
}

void Animator::ClearClipOverrides()
{
    m_overrides.clear();
    m_bindDirty = true;
}

} // namespace eng
