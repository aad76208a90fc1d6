#include "AudioTestSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundPatch.h"
#include "engine/core/GameObject.h"

using namespace eng;
using namespace audiotest;
using ::testing::HasSubstr;

namespace {

struct BrokenCase {
    const char* text;
    const char* message; // what the error must say after "sounds/Bad.json: "
};

const BrokenCase BROKEN[] = {
    {R"({"voices": [{"wave": "sine",}]})", "invalid JSON (line 1, column 29: "},
    {R"({"gain": 1e400, "voices": [{"wave": "sine"}]})", "invalid JSON (line 1, column 14: a number out of range)"},
    {R"({"voices": [{"wave": "sine", "freq": 1e39}]})", "invalid JSON (line 1, column 42: a number out of range)"},
    {R"({"voices": [{"wave": "sine", "freq": )", "invalid JSON (line 1, column 38: "},
    {R"({"seed": 99999999999999999999999, "voices": [{"wave": "sine"}]})", "seed: expected a whole number"},
    {"{\n  \"gain\": 0.5\n  \"voices\": []\n}", "invalid JSON (line 3, column"},
    {R"([1, 2])", "(top level): expected an object"},
    {R"({"gain": 0.5})", "voices: missing"},
    {R"({"voices": []})", "voices: expected a list of 1 to 64 voices"},
    {R"({"voices": [{"freq": 440}]})", "voices[0].wave: missing"},
    {R"({"voices": [{"wave": "sine"}, {"wave": "sinus"}]})", "voices[1].wave: expected one of \"sine\""},
    {R"({"voices": [{"wave": "sine", "frequency": 440}]})", "voices[0].frequency: unknown field"},
    {R"({"voices": [{"wave": "sine", "freq": "H4"}]})", "voices[0].freq: expected a note name"},
    {R"({"voices": [{"wave": "sine", "freq": true}]})", "voices[0].freq: expected a frequency in Hz or a note name"},
    {R"({"voices": [{"wave": "sine", "freq": 90000}]})", "voices[0].freq: expected a number from 1 to 20000, got 90000"},
    {R"({"voices": [{"wave": "sine", "duration": -1}]})", "voices[0].duration: expected a number from"},
    {R"({"voices": [{"wave": "sine", "env": {"attack": "fast"}}]})", "voices[0].env.attack: expected a number, got \"fast\""},
    {R"({"voices": [{"wave": "sine", "env": {"sustain": 2}}]})", "voices[0].env.sustain: expected a number from 0 to 1"},
    {R"({"voices": [{"wave": "sine", "env": {"hold": 1}}]})", "voices[0].env.hold: unknown field"},
    {R"({"voices": [{"wave": "sine", "filter": {"freq": 100}}]})", "voices[0].filter.type: missing"},
    {R"({"voices": [{"wave": "sine", "filter": {"type": "notch"}}]})", "voices[0].filter.type: expected one of"},
    {R"({"voices": [{"wave": "sine", "filter": {"type": "lowpass", "q": 0}}]})", "voices[0].filter.q: expected a number from 0.1 to 30"},
    {R"({"voices": [{"wave": "sine", "notes": []}]})", "voices[0].notes: expected a list of 1 to 64"},
    {R"({"voices": [{"wave": "sine", "notes": ["A4", "Q2"]}]})", "voices[0].notes[1]: expected a note name"},
    {R"({"voices": [{"wave": "sine", "notes": ["A4"], "freq": 300}]})", "voices[0].freq: not allowed with notes"},
    {R"({"voices": [{"wave": "sine", "noteStep": 0.1}]})", "voices[0].noteStep: only allowed with notes"},
    {R"({"voices": [{"wave": "sine", "freqEnd": 300, "bend": 2}]})", "voices[0].bend: give either freqEnd or bend"},
    {R"({"voices": [{"wave": "noise", "bend": 2}]})", "voices[0].bend: white noise has no pitch to sweep"},
    {R"({"voices": [{"wave": "sine", "crush": {"bits": 4.5}}]})", "voices[0].crush.bits: expected a whole number"},
    {R"({"voices": [{"wave": "sine", "fm": {"ratio": 0}}]})", "voices[0].fm.ratio: expected a number from"},
    {R"({"gain": 1.5, "voices": [{"wave": "sine"}]})", "gain: expected a number from 0 to 1"},
    {R"({"length": 1e9, "voices": [{"wave": "sine"}]})", "length: expected a number from 0.001 to 10"},
    {R"({"seed": -3, "voices": [{"wave": "sine"}]})", "seed: expected a whole number"},
};

TEST_F(AudioTest, BrokenPatchesNameTheFileAndTheField)
{
    for (const BrokenCase& c : BROKEN) {
        // All rows fail at the same source lines, so the trace adds the JSON text that tells them
        // apart.
        SCOPED_TRACE(c.text);
        SoundPatch patch;
        // Declared inside the loop so that a message left by one row cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(SoundPatch::Parse(c.text, "sounds/Bad.json", patch, error));
        EXPECT_THAT(error, HasSubstr(std::string("sounds/Bad.json: ") + c.message));
        std::string buildError;
        // The bank must refuse the same text with a null clip. Its message goes into a separate
        // string and is not compared here.
        EXPECT_EQ(SoundBank::Build("Bad", c.text, "sounds/Bad.json", buildError), nullptr);
    }
}

TEST_F(AudioTest, PatchesAcceptCommentsNoteNamesAndDefaults)
{
    SoundPatch patch;
    std::string error;
    ASSERT_TRUE(SoundPatch::Parse(R"(// a test tone
        { "voices": [ { "wave": "square", "freq": "A4" /* concert pitch */ } ] })", "sounds/T.json", patch, error))
        << error;
    // Fatal on purpose: the lines below index voices[0], which would be out of range for an empty
    // list.
    ASSERT_EQ(patch.voices.size(), 1u);
    EXPECT_FLOAT_EQ(patch.voices[0].freq, 440.0f);
    EXPECT_EQ(patch.voices[0].wave, Waveform::Square);
    // Compared with the parsed fields rather than with fixed numbers, so the default duration and
    // release can change without breaking this test.
    EXPECT_FLOAT_EQ(patch.NaturalLength(), patch.voices[0].duration + patch.voices[0].env.release);
    EXPECT_TRUE(error.empty());
}

TEST_F(AudioTest, ABrokenOrMissingPatchIsLoggedOnceAndThatSoundIsSilent)
{
    // The folder and both patches must be in place before Init, because Init is what loads them.
    UseTempAssets();
    WriteAsset("sounds/Good.json", R"({"voices": [{"wave": "sine", "duration": 0.1}]})");
    WriteAsset("sounds/Win.json", R"({"voices": [{"wave": "sine", "duration": "long"}]})");
    AudioSystem::Init(true); // loads every patch: the good one, and the broken one once
    EXPECT_NE(SoundBank::Get("Good"), nullptr);
    EXPECT_EQ(SoundBank::Get("Win"), nullptr);
    // Init has tried \"Win\" and the Get above asked for it again, yet there is one line: a failed
    // patch is remembered and not reported a second time. The size check is fatal because m_log[0]
    // is read next.
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_THAT(m_log[0], HasSubstr("sounds/Win.json: voices[0].duration: expected a number, got \"long\""));
    EXPECT_THAT(m_log[0], HasSubstr("\"Win\" is silent"));

    // Playing the silent id is quiet in every sense: no play, no crash, no second line.
    GameObject* go = GameObject::Create("Player");
    auto* source = go->AddComponent<AudioSource>();
    source->SetClipName("Win");
    source->Play();
    source->PlayDelayed(0.1f);
    // 0.2 s is past the 0.1 s delay, so the delayed play has come due as well before the checks
    // below.
    Advance(0.2f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Null().record().empty());
    // The source keeps the name it was given even though no clip stands behind it.
    EXPECT_EQ(source->clipName(), "Win");
    EXPECT_EQ(m_log.size(), 1u);

    // An id without a patch is a different failure from a broken patch and adds its own line, the
    // second in the log.
    EXPECT_EQ(SoundBank::Get("Nope"), nullptr);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_THAT(m_log[1], HasSubstr("no sound patch sounds/Nope.json"));
    EXPECT_EQ(SoundBank::Get("../secrets"), nullptr) << "paths outside the asset folder are refused";
}

} // namespace
