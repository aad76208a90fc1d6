#include "app/PzAudioManager.h"

#include "data/PzMusicSave.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace Pz {

ENG_REGISTER_COMPONENT(PzAudioManager)

void SoundDesc::Reflect(eng::Fields& f)
{
    f.Field("name", name);
    f.Field("clip", clip);
    f.Field("volume", volume);
    f.Field("volumeVariance", volumeVariance);
    f.Field("pitch", pitch);
    f.Field("pitchVariance", pitchVariance);
}

void PzAudioManager::Reflect(eng::Fields& f) { f.Field("sounds", sounds); }

void PzAudioManager::OnValidate()
{
    // Authoring mistakes in the table would otherwise only show as a sound that never plays.
    const std::string where = "PzAudioManager on \"" + gameObject().Path() + "\": ";
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundDesc& d = sounds[i];
        const std::string entry = where + "sounds[" + std::to_string(i) + "] \"" + d.name + "\"";
        if (d.name.empty())
            eng::Log::Error(entry + " has no name");
        else if (Find(d.name) != &d)
            eng::Log::Error(entry + " repeats an earlier id and is never played");
        if (d.clip.empty())
            eng::Log::Error(entry + " has no clip");
        else if (!eng::SoundBank::Has(d.clip))
            eng::Log::Error(entry + " names clip \"" + d.clip + "\", which cannot be loaded");
    }
}

void PzAudioManager::Awake()
{
    if (s_instance && s_instance.Get() != this) {
        m_isDuplicate = true;
        eng::Destroy(&gameObject());
        return;
    }
    s_instance = this;
    eng::DontDestroyOnLoad(&gameObject());
}

void PzAudioManager::Start()
{
    // A duplicate still gets its first frame before the end-of-frame destruction; it must
    // not take the player's place, or destroying it would leave the run without one.
    if (m_isDuplicate)
        return;
    s_instance = this;
    EnsureSources();
}

void PzAudioManager::OnDestroy()
{
    if (s_instance.Get() != this)
        return;
    StopAllSounds();
    s_instance.Reset();
}

void PzAudioManager::EnsureSources()
{
    // Also reached from a play requested between creation and the first frame, which
    // would otherwise find no source to play on.
    while (m_audioSources.size() < static_cast<size_t>(SOURCE_COUNT)) {
        eng::AudioSource* src = gameObject().AddComponent<eng::AudioSource>();
        // Re-enabling this object must not replay each source's last clip.
        src->SetPlayOnAwake(false);
        m_audioSources.emplace_back(src);
    }
}

const SoundDesc* PzAudioManager::Find(std::string_view id) const
{
    for (const SoundDesc& d : sounds)
        if (d.name == id)
            return &d;
    return nullptr;
}

void PzAudioManager::Play(std::string_view sound, float factor, float delay, bool loop)
{
    if (!PzMusicSave::SoundIsOn)
        return;
    if (PzAudioManager* player = instance())
        player->PlaySound(sound, factor, delay, loop);
}

void PzAudioManager::PlaySound(std::string_view id, float factor, float delay, bool loop)
{
    const SoundDesc* found = Find(id);
    if (!found)
        return;
    SoundDesc& desc = sounds[static_cast<size_t>(found - sounds.data())];
    // A missing clip has been reported by the sound bank; playing it would only cut off
    // whatever the source is playing.
    if (desc.clip.empty() || !eng::SoundBank::Get(desc.clip))
        return;

    EnsureSources();
    const size_t n = m_audioSources.size();
    const size_t slot = static_cast<size_t>(m_audioSourceIndex) % n;
    m_audioSourceIndex = static_cast<int>((slot + 1) % n);
    eng::AudioSource* src = m_audioSources[slot].Get();
    if (!src)
        return;

    const float u = eng::Random::Range(-desc.volumeVariance / 2.0f, desc.volumeVariance / 2.0f);
    const float volume = desc.volume * (1.0f + u) * m_volumeFactor * factor;
    // A sound that would be inaudible is not started, so it cuts nothing off. The test is
    // on this sound's own volume: a source's leftover level says nothing about the next
    // sound, and testing it would mute that source for good once one sound reached 0.
    if (!(volume > std::numeric_limits<float>::denorm_min()))
        return;
    const float v = eng::Random::Range(-desc.pitchVariance / 2.0f, desc.pitchVariance / 2.0f);

    ForgetLoopsOn(src); // this play cuts off whatever loop the source was running
    desc.source = src;
    src->SetClipName(desc.clip);
    src->SetVolume(volume);
    src->SetPitch(desc.pitch * (1.0f + v));
    src->SetLoop(loop);
    if (delay > 0.0f)
        src->PlayDelayed(delay);
    else
        src->Play();

    if (loop && src->isPlaying())
        m_loopAudios.push_back(desc);
}

void PzAudioManager::ForgetLoopsOn(const eng::AudioSource* source)
{
    std::erase_if(m_loopAudios, [source](const SoundDesc& d) { return d.source.Get() == source; });
}

void PzAudioManager::ForgetEndedLoops()
{
    // Loops end without this player's doing when its object is switched off or the
    // audio layer shuts down; their entries must not absorb a later stop.
    std::erase_if(m_loopAudios, [](const SoundDesc& d) { return !d.source || !d.source->isPlaying(); });
}

void PzAudioManager::StopLoopSound(std::string_view s)
{
    PzAudioManager* player = instance();
    if (!player)
        return;
    player->ForgetEndedLoops();
    auto& loops = player->m_loopAudios;
    const auto it = std::find_if(loops.begin(), loops.end(), [s](const SoundDesc& d) { return d.name == s; });
    if (it == loops.end())
        return;
    if (eng::AudioSource* src = it->source.Get())
        src->Stop();
    loops.erase(it);
}

void PzAudioManager::StopAllSounds()
{
    PzAudioManager* player = instance();
    if (!player)
        return;
    for (const SoundDesc& d : player->m_loopAudios)
        if (eng::AudioSource* src = d.source.Get())
            src->Stop();
    player->m_loopAudios.clear();
}

std::string PzAudioManager::Random(std::string_view sound, int count)
{
    const int last = std::max(1, count);
    const int n = last == INT_MAX ? eng::Random::Range(1, INT_MAX) : eng::Random::Range(1, last + 1);
    return std::string(sound) + std::to_string(n);
}

} // namespace Pz
