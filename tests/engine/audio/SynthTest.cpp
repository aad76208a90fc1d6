/*
 * Synthesises clips from JSON patches and measures the samples, since sound cannot be compared by
 * ear in a test. The helpers reduce a clip to a crossing rate for pitch, an RMS level for loudness
 * and a brightness ratio for timbre. The first two tests run over the patches in GAME_SOUNDS; the
 * later ones build small inline patches through Build, with envelopes chosen so that the expected
 * figures can be worked out by hand. Sample positions assume 44100 samples per second, so 4410
 * samples are 0.1 s.
 */
#include "AudioTestSupport.h"

#include "engine/audio/SoundPatch.h"
#include "engine/audio/Synth.h"

#include <set>

using namespace eng;
using namespace audiotest;

namespace {

// Lengths are in seconds and both bounds are inclusive.
struct GameSound {
    const char* id;
    float minLength, maxLength;
};

// Every sound the game plays, with the length range its use allows.
const GameSound GAME_SOUNDS[] = {
    {"Win", 1.2f, 2.0f},
    {"Lose", 1.0f, 2.0f},
    {"PerfectHit", 0.3f, 1.0f},
    {"WaterImpactBig", 0.5f, 1.2f},
    {"ContentHit01", 0.1f, 0.5f},
    {"ContentHit02", 0.1f, 0.5f},
    {"ContentHit03", 0.1f, 0.5f},
    {"Incorrect", 0.2f, 0.8f},
    {"TargetLocked", 0.02f, 0.15f},
    {"BottleMovIn", 0.3f, 0.8f},
    {"Coins", 0.3f, 0.9f},
    {"Click", 0.01f, 0.08f},
    {"click", 0.01f, 0.08f},
    {"PlayerAttackShort01", 0.08f, 0.3f},
    {"PlayerAttackShort02", 0.08f, 0.3f},
    {"PlayerAttackShort03", 0.08f, 0.3f},
    {"PlayerMeleeWhoosh01", 0.15f, 0.5f},
    {"PlayerMeleeWhoosh02", 0.15f, 0.5f},
    {"PlayerMeleeWhoosh03", 0.15f, 0.5f},
    {"PlayerMeleeWhoosh04", 0.15f, 0.5f},
    {"BottleImpact01", 0.1f, 0.4f},
    {"BottleImpact02", 0.1f, 0.4f},
    {"BottleImpact03", 0.1f, 0.4f},
    {"CapPop01", 0.03f, 0.2f},
    {"CapPop02", 0.03f, 0.2f},
};

// A failed build is recorded with its message, but the function still returns, because fatal
// assertions cannot be used in a function that returns a value. The caller can therefore receive
// null.
AudioClipPtr Build(const std::string& text)
{
    std::string error;
    AudioClipPtr clip = SoundBank::Build("test", text, "sounds/test.json", error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

// Sign changes per second: twice the frequency of a periodic wave.
float CrossingRate(const std::vector<float>& s, size_t from, size_t to)
{
    int crossings = 0;
    // Starts one past from because each step looks back at the previous sample; to is exclusive.
    // Zero counts as positive, so a run of zeros adds no crossings of its own.
    for (size_t i = from + 1; i < to; ++i)
        crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    // For example, 46 crossings in 4410 samples give 46 * 44100 / 4410 = 460 per second, which is
    // a 230 Hz tone. The range must not be empty.
    return static_cast<float>(crossings) * AudioClip::FREQUENCY / static_cast<float>(to - from);
}

// How much of a signal's energy is in its sample-to-sample change: low for dark
// sounds, high for bright ones.
float Brightness(const std::vector<float>& s)
{
    double diff = 0, total = 0;
    // Both sums start at the second sample, so they cover the same set of positions.
    for (size_t i = 1; i < s.size(); ++i) {
        diff += (s[i] - s[i - 1]) * (s[i] - s[i - 1]);
        total += s[i] * s[i];
    }
    // Dividing by the energy cancels loudness, so clips of different levels can be compared. A
    // signal alternating between 1 and -1 has steps of 2, giving sqrt(4 / 1) = 2, the upper end; a
    // slow wave comes out near 0. An all-zero signal has no defined result.
    return static_cast<float>(std::sqrt(diff / total));
}

// Root mean square over the half-open range [from, to), which must hold at least one sample. A
// square wave swinging between 0.25 and -0.25 gives 0.25, which is why the envelope test uses one.
float RmsOf(const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += s[i] * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

TEST_F(AudioTest, EveryGameSoundIsAudibleAndPlausiblyLong)
{
    // At least, not exactly: the asset folder may hold patches that the table does not list.
    EXPECT_GE(SoundBank::LoadAll(), static_cast<int>(std::size(GAME_SOUNDS)));
    for (const GameSound& sound : GAME_SOUNDS) {
        SCOPED_TRACE(sound.id);
        const AudioClipPtr clip = SoundBank::Get(sound.id);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), sound.id);
        EXPECT_EQ(clip->frequency(), AudioClip::FREQUENCY);
        EXPECT_GE(clip->length(), sound.minLength);
        EXPECT_LE(clip->length(), sound.maxLength);
        EXPECT_GT(clip->Rms(), 0.05f) << "too quiet to hear over the game";
        EXPECT_LE(clip->Peak(), 1.0f);
        // Ends in silence, so that a cut-off or a loop never clicks.
        EXPECT_LT(std::fabs(clip->samples().back()), 1e-3f);
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(AudioTest, SynthesisIsDeterministicAndEverySoundIsDistinct)
{
    // Holds on to the first set of clips across Clear, because their samples are compared with the
    // new ones below.
    std::vector<AudioClipPtr> first;
    for (const GameSound& sound : GAME_SOUNDS)
        first.push_back(SoundBank::Get(sound.id));
    SoundBank::Clear();
    std::set<std::vector<float>> distinct;
    for (size_t i = 0; i < std::size(GAME_SOUNDS); ++i) {
        SCOPED_TRACE(GAME_SOUNDS[i].id);
        const AudioClipPtr again = SoundBank::Get(GAME_SOUNDS[i].id);
        ASSERT_NE(again, nullptr);
        // Compares pointers: the same clip object would mean that Clear had left the cache in
        // place and that the sample comparison proved nothing.
        ASSERT_NE(again, first[i]) << "re-synthesised, not cached";
        // Exact float equality is intended; a tolerance would hide a random seed that changes
        // between runs.
        EXPECT_EQ(again->samples(), first[i]->samples());
        // The set compares whole sample vectors, so two identical sounds collapse into one entry
        // and the final count falls short.
        distinct.insert(again->samples());
    }
    EXPECT_EQ(distinct.size(), std::size(GAME_SOUNDS)) << "two ids sound exactly alike (\"Click\" and \"click\" too)";
}

TEST_F(AudioTest, OscillatorsPlayTheirPitchAndSweep)
{
    for (const char* wave : {"sine", "square", "saw", "triangle"}) {
        SCOPED_TRACE(wave);
        // Zero attack and release make the clip exactly as long as the voice and keep its level
        // constant, so nothing but the waveform affects the figures.
        const AudioClipPtr clip = Build(std::string(R"({"voices": [{"wave": ")") + wave +
                                   R"(", "freq": 441, "duration": 1, "env": {"attack": 0, "release": 0}}]})");
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->length(), 1.0f, 1e-3f);
        // 441 Hz for 1 s is 441 cycles of 100 samples, with two sign changes each: 882.
        EXPECT_NEAR(CrossingRate(clip->samples(), 0, clip->frames()), 882.0f, 10.0f);
        EXPECT_NEAR(clip->Peak(), 0.8f, 1e-4f) << "normalised to the default peak";
    }
    // A linear sweep from 200 to 800 Hz: the pitch at the start and end of the voice.
    const AudioClipPtr sweep = Build(R"({"voices": [{"wave": "sine", "freq": 200, "freqEnd": 800, "sweepCurve": "linear",
                                   "duration": 1, "env": {"attack": 0, "release": 0}}]})");
    ASSERT_NE(sweep, nullptr);
    // In the first 0.1 s the pitch climbs from 200 to 260 Hz, 230 on average; in the last 0.1 s it
    // climbs from 740 to 800, 770 on average. Halving turns crossings into cycles.
    EXPECT_NEAR(CrossingRate(sweep->samples(), 0, 4410) / 2, 230.0f, 15.0f);
    EXPECT_NEAR(CrossingRate(sweep->samples(), 39690, 44100) / 2, 770.0f, 15.0f);
    // Noise with a rate holds each random value for 1/rate seconds.
    const AudioClipPtr held = Build(R"({"voices": [{"wave": "noise", "freq": 100, "duration": 0.5, "env": {"attack": 0, "release": 0}}]})");
    ASSERT_NE(held, nullptr);
    // At 100 values per second each one is held for 441 samples, so 10 and 400 share the first
    // value and 460 falls in the second.
    EXPECT_EQ(held->samples()[10], held->samples()[400]);
    EXPECT_NE(held->samples()[10], held->samples()[460]);
}

TEST_F(AudioTest, NotesEnvelopesAndGainShapeTheClip)
{
    // Three notes 0.1 s apart, each 0.02 s: sound at each onset, silence between.
    const AudioClipPtr notes = Build(R"({"voices": [{"wave": "sine", "notes": ["A4", "C#5", 880], "noteStep": 0.1,
                                   "duration": 0.02, "env": {"attack": 0.001, "release": 0.01}}]})");
    ASSERT_NE(notes, nullptr);
    // The last note starts at 2 * 0.1 s, then sounds for 0.02 s and releases for 0.01 s: 0.23 s.
    EXPECT_NEAR(notes->length(), 0.23f, 1e-3f);
    for (int k = 0; k < 3; ++k) {
        const size_t onset = static_cast<size_t>(k) * 4410;
        // The window begins after the 0.001 s attack, about 44 samples, and ends before the
        // release starts at sample 882.
        EXPECT_GT(RmsOf(notes->samples(), onset + 100, onset + 800), 0.2f) << "note " << k;
        // The clip ends with the last note's release, so the silent window after it would lie
        // beyond the final sample.
        if (k < 2) {
            // A note and its release last 0.03 s, or 1323 samples. From 1400 up to shortly before
            // the next onset at 4410 the output must be exactly zero.
            EXPECT_EQ(RmsOf(notes->samples(), onset + 1400, onset + 4300), 0.0f) << "after note " << k;
        }
    }
    // Attack, decay to a sustain of 0.25, release: levels at points of the envelope.
    const AudioClipPtr adsr = Build(R"({"normalize": false, "gain": 1, "voices": [{"wave": "square", "freq": 100, "duration": 0.5,
                                  "env": {"attack": 0.1, "decay": 0.1, "sustain": 0.25, "release": 0.2}}]})");
    ASSERT_NE(adsr, nullptr);
    const auto& s = adsr->samples();
    // Attack and decay end at sample 8820 and the voice is held until 22050; the window starts
    // 2000 samples into the sustain.
    EXPECT_NEAR(RmsOf(s, 4410 * 2 + 2000, 4410 * 5), 0.25f, 0.02f) << "sustain";
    // Straddles the top of the attack at sample 4410, where the level is just under 1 on either
    // side, hence a little less than 1 on average.
    EXPECT_NEAR(RmsOf(s, 4410 - 450, 4410 + 450), 0.95f, 0.03f) << "attack peak";
    // The release runs from sample 22050 to 30870, and this window covers its last 2410 samples.
    EXPECT_LT(RmsOf(s, 4410 * 6 + 2000, 4410 * 7), 0.1f) << "release falling to zero";
    EXPECT_NEAR(adsr->length(), 0.7f, 1e-3f);
    // Without normalising, gain is a plain factor; an explicit length cuts the clip.
    const AudioClipPtr quiet = Build(R"({"normalize": false, "gain": 0.5, "length": 0.25,
                                   "voices": [{"wave": "square", "freq": 50, "duration": 1}]})");
    ASSERT_NE(quiet, nullptr);
    EXPECT_NEAR(quiet->length(), 0.25f, 1e-4f);
    EXPECT_NEAR(quiet->Peak(), 0.5f, 0.05f);
}

TEST_F(AudioTest, FiltersDriveAndCrushChangeTheTimbre)
{
    // The argument is spliced into the voice object after the duration, so it must be empty or
    // start with a comma. The fixed seed gives each filter the same noise to work on, so
    // differences in brightness come from the filter.
    auto noise = [](const std::string& extra) {
        return Build(R"({"seed": 3, "voices": [{"wave": "noise", "duration": 0.5)" + extra + "}]}");
    };
    const float white = Brightness(noise("")->samples());
    const float low = Brightness(noise(R"(, "filter": {"type": "lowpass", "freq": 500})")->samples());
    const float low1 = Brightness(noise(R"(, "filter": {"type": "lowpass1", "freq": 500})")->samples());
    const float band = Brightness(noise(R"(, "filter": {"type": "bandpass", "freq": 5000, "q": 4})")->samples());
    const float high = Brightness(noise(R"(, "filter": {"type": "highpass", "freq": 8000})")->samples());
    // Only the ranking is checked, because exact brightness figures would tie the test to filter
    // details. Both lowpass types get the same 500 Hz cutoff, so this line compares nothing but
    // their slopes.
    EXPECT_LT(low, low1) << "the biquad is steeper than the one-pole";
    EXPECT_LT(low1, band);
    EXPECT_LT(band, white);
    EXPECT_LT(white, high);
    // A filter sweep from dark to bright.
    const AudioClipPtr sweep = noise(R"(, "filter": {"type": "lowpass", "freq": 200, "freqEnd": 12000})");
    const auto& s = sweep->samples();
    // Each pair of iterators builds a temporary vector of 4000 samples, about 0.09 s from either
    // end of the clip.
    EXPECT_LT(Brightness({s.begin(), s.begin() + 4000}), Brightness({s.end() - 4000, s.end()}));
    // Crushing to 2 bits leaves -1, -0.5, 0, 0.5 and 1 (the end fade aside).
    const AudioClipPtr crushed = Build(R"({"normalize": false, "gain": 1, "voices": [{"wave": "sine", "freq": 300,
                                     "duration": 0.2, "env": {"attack": 0, "release": 0}, "crush": {"bits": 2}}]})");
    // The last 64 samples are left out because the fade scales them to values between the steps.
    std::set<float> levels(crushed->samples().begin(), crushed->samples().end() - 64);
    // Exact comparison works because these five values have exact float representations.
    // Normalising is off in this patch, since scaling would move the steps.
    EXPECT_EQ(levels, (std::set<float>{-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}));
    // Drive squares a sine up: more of its time near the peak.
    const AudioClipPtr clean = Build(R"({"voices": [{"wave": "sine", "freq": 300, "duration": 0.2}]})");
    const AudioClipPtr driven = Build(R"({"voices": [{"wave": "sine", "freq": 300, "duration": 0.2, "drive": 8}]})");
    // Both clips are normalised to the same peak, so a higher RMS can only come from a fuller
    // shape. A pure sine has an RMS of 0.71 times its peak and a square wave 1.0, so a factor of
    // 1.2 is within reach.
    EXPECT_GT(driven->Rms(), clean->Rms() * 1.2f);
}

TEST(NoteFrequency, NamesGiveEqualTemperedFrequencies)
{
    EXPECT_FLOAT_EQ(NoteFrequency("A4"), 440.0f);
    // C4 lies nine semitones below A4: 440 * 2^(-9/12) = 261.63.
    EXPECT_NEAR(NoteFrequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(NoteFrequency("C#5"), 554.37f, 0.01f);
    EXPECT_NEAR(NoteFrequency("Eb3"), 155.56f, 0.01f);
    EXPECT_NEAR(NoteFrequency("B9"), 15804.27f, 0.1f);
    // A negative result marks a name that cannot be read. The list covers an empty name, a missing
    // octave, a letter outside the scale, lower case, and octaves or accidentals with too many
    // characters.
    for (const char* bad : {"", "A", "H4", "a4", "A#", "A44", "A-1", "C##4"})
        EXPECT_LT(NoteFrequency(bad), 0.0f) << bad;
}

} // namespace
