#include "engine/audio/NullBackend.h"

#include "engine/core/Time.h"

#include <cmath>

namespace eng {

PlayId NullBackend::Start(const AudioClipPtr& clip, const PlayParams& params)
{
    if (!clip)
        return 0;
    const PlayId id = NextPlayId();
    if (m_recording)
        m_record.push_back(PlayRecord{id, clip->name(), params.volume, params.pitch, params.loop, Time::unscaledTime});
    if (clip->frames() > 0)
        m_active.emplace(id, Active{clip, params, 0.0});
    return id;
}

void NullBackend::Stop(PlayId play) { m_active.erase(play); }

void NullBackend::SetParams(PlayId play, const PlayParams& params)
{
    if (auto it = m_active.find(play); it != m_active.end())
        it->second.params = params;
}

bool NullBackend::IsPlaying(PlayId play) const { return m_active.count(play) != 0; }

const PlayParams* NullBackend::Params(PlayId play) const
{
    auto it = m_active.find(play);
    return it == m_active.end() ? nullptr : &it->second.params;
}

float NullBackend::PlaybackTime(PlayId play) const
{
    auto it = m_active.find(play);
    return it == m_active.end() ? 0.0f : static_cast<float>(it->second.position);
}

void NullBackend::Update(float dt)
{
    if (m_paused || dt <= 0.0f)
        return;
    for (auto it = m_active.begin(); it != m_active.end();) {
        Active& a = it->second;
        const double length = a.clip->length();
        // Pitch scales time: 0.5 s at pitch 2 moves 1 s into the clip.
        a.position += static_cast<double>(dt) * a.params.pitch;
        if (a.position < length) {
            ++it;
        } else if (a.params.loop) {
            // Keeps the overshoot and copes with a frame longer than the clip: with length 1.0,
            // position 2.3 becomes 0.3.
            a.position = std::fmod(a.position, length);
            ++it;
        } else {
            it = m_active.erase(it);
        }
    }
}

int NullBackend::CountPlays(std::string_view clip) const
{
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const PlayRecord& r : m_record)
        n += r.clip == clip;
    return n;
}

} // namespace eng
