#pragma once
// PzAudioManager: the one persistent player of the game's short sounds. Callers name a
// sound by id; the player finds its SoundDesc, takes the next of its ten sources in
// turn, randomises volume and pitch and starts it, optionally delayed or looping.
// Silent while the sound switch (PzMusicSave::SoundIsOn) is off. The first player
// created in a run stays across scene loads; any later one removes itself. Main thread.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Fields;
}

namespace Pz {

// One entry of the player's table, authored in its template.
struct SoundDesc {
    std::string name;          // the sound id, compared exactly (case matters)
    std::string clip;          // sound id of the clip in the SoundBank
    float volume = 1.0f;
    float volumeVariance = 0.0f; // full width of the spread, as a fraction of volume
    float pitch = 1.0f;
    float pitchVariance = 0.0f;  // full width of the spread, as a fraction of pitch
    eng::Ref<eng::AudioSource> source; // the source that played it last (runtime only)

    void Reflect(eng::Fields& f);
};

class PzAudioManager : public eng::Behaviour {
public:
    static constexpr int SOURCE_COUNT = 10;

    // The table; the first entry with a matching name wins.
    std::vector<SoundDesc> sounds;

    // Plays sound when the sound switch is on and a player exists. factor multiplies the
    // volume; delay is in seconds (0 or less: at once); loop repeats until stopped.
    static void Play(std::string_view sound, float factor = 1.0f, float delay = 0.0f, bool loop = false);
    // Stops and forgets the earliest started looping sound with this id that still plays.
    static void StopLoopSound(std::string_view s);
    // Stops every remembered looping sound; sounds that do not loop play on.
    static void StopAllSounds();
    static void ButtonClicked() { Play("click", 1.0f, 0.0f, false); }
    // sound followed by a number uniform in 1..count, in plain decimal ("Hit3").
    static std::string Random(std::string_view sound, int count);

    static float VolumeFactor() { return m_volumeFactor; }
    static void SetVolumeFactor(float factor) { m_volumeFactor = factor; }

    // The live player, or none.
    static PzAudioManager* instance() { return s_instance.Get(); }

    // Read-only views for tools and tests.
    const std::vector<eng::Ref<eng::AudioSource>>& audioSources() const { return m_audioSources; }
    const std::vector<SoundDesc>& loopAudios() const { return m_loopAudios; }
    int audioSourceIndex() const { return m_audioSourceIndex; }

    void Reflect(eng::Fields& f) override;
    void OnValidate() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlaySound(std::string_view id, float factor, float delay, bool loop);
    const SoundDesc* Find(std::string_view id) const;
    void EnsureSources();
    void ForgetLoopsOn(const eng::AudioSource* source);
    void ForgetEndedLoops();

    static inline float m_volumeFactor = 1.0f;
    static inline eng::Ref<PzAudioManager> s_instance;

    std::vector<eng::Ref<eng::AudioSource>> m_audioSources;
    // One entry per looping play still sounding: a copy of its description whose
    // source is the one that plays it, so a second start of an id is its own entry.
    std::vector<SoundDesc> m_loopAudios;
    int m_audioSourceIndex = 0;
    bool m_isDuplicate = false; // a second player, on its way out
};

} // namespace Pz
