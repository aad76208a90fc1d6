/*
 * Turns play requests into either an immediate back end play or a wait in AudioSystem's pending
 * list. A source is therefore in one of three states: idle, waiting (m_scheduled) or started
 * (m_play holds an id). New requests pass through CanPlay, which first returns the source to idle;
 * StartNow moves it to started. Setters clamp their value and push all parameters to a live play.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(AudioSource)

AudioSource::~AudioSource()
{
    // Destroyed without OnDestroy (a component never attached): leave nothing behind.
    if (m_scheduled)
        AudioSystem::Unschedule(*this);
}

void AudioSource::Reflect(Fields& f)
{
    f.Field("clip", m_clipName);
    f.Field("volume", m_volume);
    f.Field("pitch", m_pitch);
    f.Field("loop", m_loop);
    f.Field("playOnAwake", m_playOnAwake);
    // Passing the fields through the setters clamps out-of-range values and also sends the new
    // loop flag to a live play.
    SetVolume(m_volume);
    SetPitch(m_pitch);
}

void AudioSource::OnEnable()
{
    if (m_playOnAwake && !m_clipName.empty())
        Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

AudioClipPtr AudioSource::clip() const
{
    // Looks the clip up again while none is cached or the cached one has another name.
    if (!m_clipName.empty() && (!m_clip || m_clip->name() != m_clipName))
        m_clip = SoundBank::Get(m_clipName);
    return m_clip;
}

void AudioSource::SetClip(AudioClipPtr clip)
{
    // A waiting play has m_play 0, so it is kept and will start with the new clip.
    if (clip != m_clip && m_play)
        Stop();
    m_clip = std::move(clip);
    m_clipName = m_clip ? m_clip->name() : std::string();
}

void AudioSource::SetClipName(std::string soundId)
{
    SetClip(soundId.empty() ? nullptr : SoundBank::Get(soundId));
    m_clipName = std::move(soundId); // kept even when the id is silent, for dumps and copies
}

void AudioSource::SetVolume(float volume)
{
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    ApplyParams();
}

void AudioSource::SetPitch(float pitch)
{
    m_pitch = std::isfinite(pitch) ? std::clamp(pitch, MIN_PITCH, MAX_PITCH) : 1.0f;
    ApplyParams();
}

void AudioSource::SetLoop(bool loop)
{
    m_loop = loop;
    ApplyParams();
}

void AudioSource::ApplyParams()
{
    if (AudioBackend* backend = AudioSystem::Current(); backend && m_play)
        backend->SetParams(m_play, Params());
}

bool AudioSource::CanPlay()
{
    // Stopping comes before the checks, so a refused request also ends the current play.
    Stop();
    if (!isActiveAndEnabled()) {
        Log::Warning("audio: cannot play \"" + m_clipName + "\": its source is disabled or its object inactive");
        return false;
    }
    return clip() != nullptr;
}

void AudioSource::Play()
{
    if (!CanPlay())
        return;
    // The clock stands still during a pause, so a play due now is already due when StartDue runs
    // on resume.
    if (AudioListener::pause())
        AudioSystem::Schedule(*this, AudioSystem::clock()); // starts on resume
    else
        StartNow();
}

void AudioSource::PlayDelayed(float seconds)
{
    // Written as a negation so that NaN also plays at once.
    if (!(seconds > 0.0f)) {
        Play();
        return;
    }
    if (CanPlay())
        AudioSystem::Schedule(*this, AudioSystem::clock() + static_cast<double>(seconds));
}

void AudioSource::StartNow()
{
    m_scheduled = false;
    // The id is 0 when the back end cannot start the clip, and the source then reads as stopped.
    if (const AudioClipPtr c = clip())
        m_play = AudioSystem::Backend().Start(c, Params());
}

void AudioSource::Stop()
{
    if (m_scheduled) {
        AudioSystem::Unschedule(*this);
        m_scheduled = false;
    }
    // Current() is null after a shutdown; the id is dropped all the same.
    if (AudioBackend* backend = AudioSystem::Current(); backend && m_play)
        backend->Stop(m_play);
    m_play = 0;
}

bool AudioSource::isPlaying() const
{
    const AudioBackend* backend = AudioSystem::Current();
    // m_play keeps its id after the clip ends, so the back end has to say whether it still sounds.
    return m_scheduled || (backend && m_play && backend->IsPlaying(m_play));
}

float AudioSource::time() const
{
    const AudioBackend* backend = AudioSystem::Current();
    return backend && m_play ? backend->PlaybackTime(m_play) : 0.0f;
}

} // namespace eng
