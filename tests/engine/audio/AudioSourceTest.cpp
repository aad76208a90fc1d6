#include "AudioTestSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/World.h"

#include <limits>

using namespace eng;
using namespace audiotest;
using ::testing::HasSubstr;

namespace {

class SourceTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        AudioSystem::Init(true);
        AudioSystem::Null()->SetRecording(true);
        m_object = GameObject::Create("Speaker");
        m_source = m_object->AddComponent<AudioSource>();
    }
    GameObject* m_object = nullptr;
    AudioSource* m_source = nullptr;
};

TEST_F(SourceTest, HeadlessInitUsesTheNullBackendAndSynthesisesNothing)
{
    EXPECT_TRUE(AudioSystem::IsInitialised());
    EXPECT_FALSE(AudioSystem::IsAudible());
    EXPECT_STREQ(AudioSystem::Backend().Name(), "null");
    SoundBank::Clear();
    AudioSystem::Init(true);
    AudioSystem::Null()->SetRecording(true);
    EXPECT_EQ(SoundBank::SynthesisedCount(), 0) << "a silent start-up synthesises nothing";
    EXPECT_TRUE(SoundBank::Has("Coins"));
    EXPECT_FALSE(SoundBank::Has("NoSuchSound"));
    EXPECT_EQ(SoundBank::SynthesisedCount(), 0) << "checking a patch only parses it";
    m_source->SetClipName("Win");
    m_source->Play();
    EXPECT_EQ(Null().CountPlays("Win"), 1);
    EXPECT_TRUE(m_source->isPlaying());
    EXPECT_EQ(SoundBank::SynthesisedCount(), 0) << "a silent play only needs the length";
    const AudioClipPtr silent = SoundBank::Get("Win");
    ASSERT_NE(silent, nullptr);
    EXPECT_TRUE(silent->samples().empty());

    // An audible back end hears the real sound, of the same length.
    AudioSystem::Shutdown();
    const AudioClipPtr heard = SoundBank::Get("Win");
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(SoundBank::SynthesisedCount(), 1);
    EXPECT_FALSE(heard->samples().empty());
    EXPECT_EQ(heard->frames(), silent->frames());
    EXPECT_EQ(SoundBank::Get("Win"), heard) << "made once, then cached";
    ASSERT_EQ(m_log.size(), 1u); // the missing patch, once
    EXPECT_THAT(m_log[0], HasSubstr("NoSuchSound"));
}

// A record entry is a snapshot taken at the start of a play: clip, volume, pitch, loop and the
// unscaled time.
TEST_F(SourceTest, TheNullBackendRecordsEveryPlay)
{
    // Moves the clock to 3 * 0.25 = 0.75 s, so that the recorded time is not just zero.
    Engine::RunFrames(3, 0.25f);
    m_source->SetClip(Tone("Beep", 0.5f));
    m_source->SetVolume(0.5f);
    m_source->SetPitch(1.25f);
    m_source->Play();
    m_source->SetClipName("Coins");
    m_source->SetLoop(true);
    m_source->Play();

    const auto& record = Null().record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].clip, "Beep");
    EXPECT_FLOAT_EQ(record[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(record[0].pitch, 1.25f);
    // Looping was switched on while this sound was playing; the entry still shows the value it
    // started with.
    EXPECT_FALSE(record[0].loop);
    EXPECT_FLOAT_EQ(record[0].time, 0.75f);
    EXPECT_EQ(record[1].clip, "Coins");
    EXPECT_TRUE(record[1].loop);
    EXPECT_EQ(Null().activeCount(), 1u) << "playing again cuts the first sound off";
    EXPECT_EQ(Null().CountPlays("Coins"), 1);
}

// Steps to just before and just after the expected end, then repeats with a looping sound.
TEST_F(SourceTest, APlayLastsTheClipLengthOverThePitchAndLoopsWrap)
{
    m_source->SetClip(Tone("Beep", 0.5f));
    m_source->SetPitch(2.0f);
    m_source->Play();
    EXPECT_TRUE(m_source->isPlaying());
    Advance(0.125f);
    // The position counts clip seconds: 0.125 s at pitch 2 is 0.25 s into the clip.
    EXPECT_NEAR(m_source->time(), 0.25f, 1e-4f);
    // Now 0.249 s have passed, just short of the end at 0.25 s; the next step makes it 0.251 s.
    Advance(0.124f);
    EXPECT_TRUE(m_source->isPlaying());
    Advance(0.002f);
    EXPECT_FALSE(m_source->isPlaying()) << "0.5 s at double speed ends after 0.25 s";
    EXPECT_EQ(m_source->time(), 0.0f);

    m_source->SetPitch(1.0f);
    m_source->SetLoop(true);
    m_source->Play();
    Advance(1.125f);
    EXPECT_TRUE(m_source->isPlaying());
    // After 1.125 s the 0.5 s clip has gone round twice, which leaves 0.125 s.
    EXPECT_NEAR(m_source->time(), 0.125f, 1e-4f);
    m_source->Stop();
    EXPECT_FALSE(m_source->isPlaying());
    EXPECT_EQ(Null().activeCount(), 0u);
}

// Changes made to the source after Play must show in the parameters of the running sound, and
// values out of range are pulled back into it.
TEST_F(SourceTest, SettingsAreClampedAndReachAPlayingSound)
{
    m_source->SetClip(Tone("Beep", 1.0f));
    m_source->Play();
    m_source->SetVolume(0.25f);
    m_source->SetLoop(true);
    const PlayParams* live = Null().Params(m_source->playId());
    ASSERT_NE(live, nullptr);
    EXPECT_FLOAT_EQ(live->volume, 0.25f);
    EXPECT_TRUE(live->loop);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One input is given to both setters. Volume stays within 0 to 1, so 2 becomes 1, while the
    // same 2 is a valid pitch. NaN needs its own rule, as it compares false with any limit: it
    // gives volume 0 and pitch 1.
    struct Case {
        float in, volume, pitch;
    } cases[] = {{2.0f, 1.0f, 2.0f}, {-1.0f, 0.0f, AudioSource::MIN_PITCH}, {nan, 0.0f, 1.0f}, {100.0f, 1.0f, AudioSource::MAX_PITCH}};
    for (const Case& c : cases) {
        m_source->SetVolume(c.in);
        m_source->SetPitch(c.in);
        EXPECT_EQ(m_source->volume(), c.volume) << c.in;
        EXPECT_EQ(m_source->pitch(), c.pitch) << c.in;
    }
    AudioListener::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Null().masterVolume(), 0.5f);
}

// Goes through three ways of silencing a source: deactivating its object, disabling the component
// and destroying the object. The first two also refuse new plays.
TEST_F(SourceTest, DisablingOrDestroyingASourceStopsItAndADisabledOneCannotPlay)
{
    m_source->SetClip(Tone("Beep", 1.0f));
    m_source->Play();
    m_object->SetActive(false);
    EXPECT_FALSE(m_source->isPlaying());
    EXPECT_EQ(Null().activeCount(), 0u);

    m_source->Play();
    EXPECT_FALSE(m_source->isPlaying());
    // The refused play left no entry; the one counted is from before the object was deactivated.
    EXPECT_EQ(Null().record().size(), 1u);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_THAT(m_log[0], HasSubstr("cannot play \"Beep\""));

    m_object->SetActive(true);
    m_source->SetEnabled(false);
    // A delayed play is refused at the request, not only when it falls due.
    m_source->PlayDelayed(0.1f);
    EXPECT_FALSE(m_source->isPlaying());
    m_source->SetEnabled(true);

    m_source->Play();
    EXPECT_TRUE(m_source->isPlaying());
    // Both fixture pointers are invalid from here on, so only the back end is asked.
    DestroyImmediate(m_object);
    EXPECT_EQ(Null().activeCount(), 0u);
}

// Covers exact timing first, then a delay that frame times can't add up to exactly, then zero and
// cancelled delays.
TEST_F(SourceTest, ADelayedPlayStartsOnTheFrameItIsDueInUnscaledTime)
{
    m_source->SetClip(Tone("Beep", 1.0f));
    Time::timeScale = 0.0f; // delays count real time, as slow motion must not hold sounds back
    // Steps of 1/64 s are exact in binary, so the sums have no rounding. This first frame puts the
    // request at 1/64; the delay of 16/64 makes it due at 17/64.
    Engine::Frame(1.0f / 64);
    m_source->PlayDelayed(0.25f);
    EXPECT_TRUE(m_source->isPlaying()) << "a waiting play counts as playing";
    EXPECT_EQ(m_source->time(), 0.0f);
    // Fifteen frames pass without a start, and the sixteenth must bring it.
    for (int frame = 1; frame < 16; ++frame) {
        Engine::Frame(1.0f / 64);
        ASSERT_TRUE(Null().record().empty()) << "frame " << frame;
    }
    Engine::Frame(1.0f / 64);
    ASSERT_EQ(Null().record().size(), 1u);
    EXPECT_FLOAT_EQ(Null().record()[0].time, 17.0f / 64);

    // 1/60 s frames do not add up to 0.1 exactly: the play is still not a frame late.
    Null().ClearRecord();
    m_source->PlayDelayed(0.1f);
    // No time passes between the request and this line, so the clock still shows when the delay
    // began.
    const float requested = Time::unscaledTime;
    Engine::RunFrames(6, 1.0f / 60);
    ASSERT_EQ(Null().record().size(), 1u);
    EXPECT_NEAR(Null().record()[0].time - requested, 0.1f, 1e-4f);

    // Zero plays at once; Stop and destruction cancel a waiting play.
    Null().ClearRecord();
    m_source->PlayDelayed(0.0f);
    EXPECT_EQ(Null().record().size(), 1u);
    m_source->PlayDelayed(0.05f);
    m_source->Stop();
    EXPECT_FALSE(m_source->isPlaying());
    GameObject* other = GameObject::Create("Other");
    auto* doomed = other->AddComponent<AudioSource>();
    doomed->SetClip(Tone("Doomed", 1.0f));
    doomed->PlayDelayed(0.05f);
    Destroy(other);
    // Ten frames are about 0.17 s, well past both 0.05 s delays. The count stays at one, from the
    // play with zero delay.
    Engine::RunFrames(10, 1.0f / 60);
    EXPECT_EQ(Null().record().size(), 1u);
}

// Three sources stand for three situations when the pause begins: one is sounding, one is waiting
// out a delay and one is asked to play during the pause.
TEST_F(SourceTest, ThePauseHoldsPlaysAndDelaysAndStartsNewPlaysOnResume)
{
    GameObject* go = GameObject::Create("Second");
    auto* late = go->AddComponent<AudioSource>();
    late->SetClip(Tone("Late", 1.0f));
    auto* held = go->AddComponent<AudioSource>();
    held->SetClip(Tone("Held", 1.0f));
    m_source->SetClip(Tone("Running", 1.0f));

    m_source->Play();
    late->PlayDelayed(0.5f);
    // Uses up half of the 0.5 s delay before the pause.
    Advance(0.25f);
    AudioListener::SetPause(true);
    EXPECT_TRUE(Null().paused());
    held->Play(); // asked for during the pause
    Advance(2.0f);
    EXPECT_TRUE(m_source->isPlaying()) << "held, not ended";
    EXPECT_NEAR(m_source->time(), 0.25f, 1e-4f);
    EXPECT_TRUE(held->isPlaying());
    EXPECT_EQ(Null().record().size(), 1u) << "nothing starts while paused";

    AudioListener::SetPause(false);
    // Checked straight after the resume with no update in between, so lifting the pause itself
    // must start the held play.
    ASSERT_EQ(Null().record().size(), 2u);
    EXPECT_EQ(Null().record()[1].clip, "Held") << "starts with the resume";
    EXPECT_FLOAT_EQ(Null().record()[1].time, 2.25f);
    // With the 0.25 s from before the pause this makes 0.49 s; the next step reaches 0.51 s and
    // the delayed play starts.
    Advance(0.24f);
    EXPECT_EQ(Null().record().size(), 2u) << "the delay does not count paused time";
    Advance(0.02f);
    ASSERT_EQ(Null().record().size(), 3u);
    EXPECT_EQ(Null().record()[2].clip, "Late");
}

// Loads the source from text into the template scene, where playOnAwake has no effect, then makes
// a copy, which plays at once with the fields from the file.
TEST_F(SourceTest, TemplateFieldsDriveTheSourceAndPlayOnAwake)
{
    const LoadResult loaded = ObjectFile::LoadTreeText(R"({
      "name": "Jingle",
      "components": [{"type": "AudioSource", "clip": "Win", "volume": 0.6, "pitch": 1.5, "loop": true, "playOnAwake": true}]
    })", "Templates/Jingle.json", *World::Get().templateScene());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_TRUE(Null().record().empty()) << "templates are never awake";

    GameObject* copy = Instantiate(*loaded.roots.at(0));
    auto* source = copy->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clipName(), "Win");
    ASSERT_EQ(Null().record().size(), 1u);
    const PlayRecord& r = Null().record()[0];
    EXPECT_EQ(r.clip, "Win");
    EXPECT_FLOAT_EQ(r.volume, 0.6f);
    EXPECT_FLOAT_EQ(r.pitch, 1.5f);
    EXPECT_TRUE(r.loop);

    // The clip field must be a text. A number makes the load report failure rather than leave a
    // source without a clip.
    const LoadResult bad = ObjectFile::LoadTreeText(R"({"name": "X", "components": [{"type": "AudioSource", "clip": 3}]})",
                                                    "Templates/X.json", *World::Get().templateScene());
    EXPECT_FALSE(bad.ok());
}

TEST_F(SourceTest, ShutdownEndsWaitingPlaysAndALaterPlayStillWorks)
{
    m_source->SetClip(Tone("Beep", 1.0f));
    m_source->PlayDelayed(1.0f);
    AudioSystem::Shutdown();
    EXPECT_FALSE(m_source->isPlaying());
    m_source->Play(); // no Init: a null back end appears rather than a crash
    EXPECT_TRUE(m_source->isPlaying());
    ASSERT_NE(AudioSystem::Null(), nullptr);
    EXPECT_EQ(AudioSystem::Null()->activeCount(), 1u);
}

TEST_F(SourceTest, TheNullBackendKeepsNoHistoryUnlessAsked)
{
    AudioSystem::Null()->SetRecording(false);
    m_source->SetClip(Tone("Beep", 0.05f));
    for (int i = 0; i < 50; ++i) {
        m_source->Play();
        Engine::RunFrames(5, 1.0f / 60);
    }
    EXPECT_TRUE(AudioSystem::Null()->record().empty());
    EXPECT_LE(AudioSystem::Null()->activeCount(), 1u) << "ended plays are forgotten";
}

} // namespace
