#pragma once
// NullBackend: plays nothing, but keeps every play's clock (so isPlaying and time
// behave as on a device) and records every play, so tests can assert what was heard.
// Used under --headless and as the silent mode when no sound device opens.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/PlayTable.h"

#include <string>
#include <vector>

namespace eng {

struct PlayRecord {
    PlayId id = 0;
    std::string clip;    // clip name (the sound id)
    float volume = 1.0f; // the source's volume, before the listener volume
    float pitch = 1.0f;
    bool loop = false;
    float time = 0.0f;   // Time::unscaledTime when it started
};

class NullBackend final : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
    bool IsAudible() const override { return false; }

    PlayId Start(const AudioClipPtr& clip, const PlayParams& params) override;
    void Stop(PlayId play) override;
    void SetParams(PlayId play, const PlayParams& params) override;
    bool IsPlaying(PlayId play) const override;
    float PlaybackTime(PlayId play) const override;
    void SetPaused(bool paused) override { m_paused = paused; }
    void SetMasterVolume(float volume) override { m_masterVolume = volume; }
    void Update(float dt) override;

    // Every play started since the last ClearRecord, in order.
    const std::vector<PlayRecord>& record() const { return m_record; }
    void ClearRecord() { m_record.clear(); }
    // Plays of the record whose clip has this name.
    int CountPlays(std::string_view clip) const;
    size_t activeCount() const { return m_active.size(); }
    // The live settings of a play that has not ended; nullptr otherwise.
    const PlayParams* Params(PlayId play) const;
    bool paused() const { return m_paused; }
    float masterVolume() const { return m_masterVolume; }

private:
    struct Active {
        AudioClipPtr clip;
        PlayParams params;
        double position = 0.0; // seconds into the clip
    };
    PlayTable<Active> m_active;
    std::vector<PlayRecord> m_record;
    bool m_paused = false;
    float m_masterVolume = 1.0f;
};

} // namespace eng
