/*
 * Plays one clip at a time out of a list of named states and writes its pose through a
 * PoseBinding. Awake loads the authored clips into m_states, Play sets the index m_playing, and
 * Advance moves that state's time, maps it into the clip by wrap mode and calls Write. m_default
 * and m_playing are indices into m_states, which only grows, so they stay valid. m_stateBindings
 * runs parallel to m_states and is rebuilt by EnsureBound once m_bindDirty is set.
 */
#include "engine/anim/Animation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(Animation)

namespace {
const std::string EMPTY;

// Folds time into a rise and fall over twice the length: with length 2, a wrapped x of 1 gives 1,
// 2 gives 2 and 3 gives 1 again.
float PingPong(float t, float length)
{
    const float x = Repeat(t, length * 2.0f);
    return length - std::fabs(x - length);
}
} // namespace

void Animation::Reflect(Fields& f)
{
    f.Field("m_clip", m_clip);
    f.Field("m_clips", m_clips);
    f.Field("m_playAutomatically", m_playAutomatically);
    f.Field("m_wrapMode", m_wrapMode);
    f.Field("m_updateMode", m_updateMode);
}

// The results are dropped: loading here makes the loader log missing or broken clips and fills its
// cache.
void Animation::OnValidate()
{
    if (!m_clip.empty())
        AnimationClip::Load(m_clip);
    for (const std::string& c : m_clips)
        AnimationClip::Load(c);
}

void Animation::Awake()
{
    if (m_loaded)
        return;
    // Play calls Awake too; without this flag each Play would add the authored clips again and
    // rewind them.
    m_loaded = true;
    // Failures are logged by the loader with the file and field; the rest still plays.
    for (const std::string& asset : m_clips)
        if (ClipPtr clip = AnimationClip::Load(asset))
            AddClip(std::move(clip));
    if (!m_clip.empty())
        if (ClipPtr clip = AnimationClip::Load(m_clip)) {
            // m_clip may also be listed in m_clips; its state is then reused. Either way it
            // replaces the default that AddClip chose, which is the first clip added.
            if (Find(clip->name()) < 0)
                AddClip(clip);
            m_default = Find(clip->name());
        }
}

void Animation::OnEnable()
{
    AnimationSystem::Get().Add(*this);
    // With automatic play on, each enable restarts the default clip. With it off, a clip that was
    // playing at disable keeps its index and time and goes on from there.
    if (m_playAutomatically && m_default >= 0)
        Play();
}

void Animation::OnDisable() { AnimationSystem::Get().Remove(*this); }

int Animation::Find(std::string_view name) const
{
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void Animation::AddClip(ClipPtr clip, std::string_view name)
{
    if (!clip)
        return;
    const std::string key = name.empty() ? clip->name() : std::string(name);
    const int existing = Find(key);
    // Replacing a clip keeps its index, speed and wrap mode. A new name may move the vector, which
    // invalidates pointers obtained from GetState.
    AnimationState& s = existing >= 0 ? m_states[existing] : m_states.emplace_back();
    s.name = key;
    s.clip = std::move(clip);
    s.time = 0.0f;
    if (m_default < 0)
        m_default = static_cast<int>(m_states.size()) - 1;
    m_bindDirty = true;
}

AnimationState* Animation::GetState(std::string_view name)
{
    const int i = Find(name);
    return i >= 0 ? &m_states[i] : nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const
{
    const int i = Find(name);
    return i >= 0 ? &m_states[i] : nullptr;
}

const std::string& Animation::defaultClip() const { return m_default >= 0 ? m_states[m_default].name : EMPTY; }

bool Animation::SetDefaultClip(std::string_view name)
{
    const int i = Find(name);
    if (i < 0)
        return false;
    m_default = i;
    return true;
}

bool Animation::Play()
{
    Awake(); // clips load on first need, also on an object that has not been active yet
    if (m_default < 0) {
        Log::Warning("Animation on \"" + gameObject().Path() + "\": no default clip to play");
        return false;
    }
    // The argument is a view into m_states; it stays good because the nested Awake returns at once
    // and adds nothing.
    return Play(m_states[m_default].name);
}

bool Animation::Play(std::string_view name)
{
    Awake();
    const int index = Find(name);
    if (index < 0) {
        Log::Warning("Animation on \"" + gameObject().Path() + "\": clip \"" + std::string(name) + "\" could not be found");
        return false;
    }
    for (AnimationState& s : m_states) {
        s.enabled = false;
        s.time = 0.0f;
    }
    m_states[index].enabled = true;
    m_playing = index;
    return true;
}

// No pose is written, so the object stays as it was last sampled.
void Animation::Stop()
{
    for (AnimationState& s : m_states) {
        s.enabled = false;
        s.time = 0.0f;
    }
    m_playing = -1;
}

void Animation::Stop(std::string_view name)
{
    const int index = Find(name);
    if (index < 0)
        return;
    m_states[index].enabled = false;
    m_states[index].time = 0.0f;
    if (m_playing == index)
        m_playing = -1;
}

bool Animation::IsPlaying(std::string_view name) const
{
    const int index = Find(name);
    return index >= 0 && index == m_playing;
}

WrapMode Animation::EffectiveWrap(const AnimationState& s) const
{
    if (s.wrapMode != WrapMode::Default)
        return s.wrapMode;
    if (m_wrapMode != WrapMode::Default)
        return m_wrapMode;
    return s.clip && s.clip->isLooping() ? WrapMode::Loop : WrapMode::Once;
}

void Animation::EnsureBound()
{
    if (!m_bindDirty && m_binding.HasRoot())
        return;
    if (!m_binding.HasRoot())
        m_binding.Reset(transform());
    else
        m_binding.Rebind();
    m_stateBindings.clear();
    for (const AnimationState& s : m_states)
        m_stateBindings.push_back(m_binding.Bind(s.clip));
    m_bindDirty = false;
}

// s must be an element of m_states, not a copy, because its address gives the index of its
// binding. When the binding's Write returns false, the next call binds again.
void Animation::Write(const AnimationState& s, float clipTime)
{
    EnsureBound();
    m_binding.Begin();
    m_binding.Add(m_stateBindings[static_cast<size_t>(&s - m_states.data())], clipTime, 1.0f);
    if (!m_binding.Write())
        m_bindDirty = true;
}

void Animation::Sample()
{
    if (m_playing < 0)
        return;
    const AnimationState& s = m_states[m_playing];
    const float length = s.length();
    switch (EffectiveWrap(s)) {
    case WrapMode::Loop: Write(s, Repeat(s.time, length)); break;
    case WrapMode::PingPong: Write(s, PingPong(s.time, length)); break;
    default: Write(s, std::clamp(s.time, 0.0f, length)); break;
    }
}

void Animation::Advance(float deltaSeconds)
{
    // A NaN or infinite step would stick in s.time, since later steps only add to it.
    if (m_playing < 0 || !std::isfinite(deltaSeconds))
        return;
    AnimationState& s = m_states[m_playing];
    s.time += deltaSeconds * s.speed;
    const float length = s.length();
    // Only Once ends by itself. With length 2, time 1.9 and a step of 0.2, the time 2.1 is past
    // the end: the pose at 2.0 is written and the clip stops. Running backwards ends at 0 in the
    // same way, and a clip of length 0 ends on its first step.
    if (EffectiveWrap(s) == WrapMode::Once && (s.time >= length || s.time < 0.0f)) {
        Write(s, s.time < 0.0f ? 0.0f : length); // the last frame stays on screen
        s.enabled = false;
        s.time = 0.0f;
        m_playing = -1;
        return;
    }
    Sample();
}

float Animation::GetFloat(std::string_view channel, float fallback) const
{
    const int i = m_binding.FindCurve(channel);
    return i >= 0 ? m_binding.CurveValue(i) : fallback;
}

} // namespace eng
