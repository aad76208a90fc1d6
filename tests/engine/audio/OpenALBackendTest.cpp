// OpenAL Soft reads its configuration once per process, at the first device call, so
// the wave-file test comes first here; ctest runs every test in a process of its own.
#include "AudioTestSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/audio/WavFile.h"
#include "engine/core/GameObject.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace eng;
using namespace audiotest;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

namespace {

// Runs frames on the wall clock for the given seconds.
void RunFor(float seconds)
{
    const auto start = Clock::now();
    auto last = start;
    while (std::chrono::duration<float>(Clock::now() - start).count() < seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        Engine::Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

// Waits (up to two seconds) until pred holds; the device mixes on its own thread.
template <class Pred> bool Eventually(Pred pred)
{
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (!pred() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        AudioSystem::Update();
    }
    return pred();
}

// The wave writer's folder. OpenAL keeps writing there for every later device of the
// process (its configuration is read once), so it is removed only at exit.
struct WaveFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vantrel-audio-wave-" + std::to_string(::getpid()));
    WaveFolder() { std::filesystem::create_directories(path); }
    ~WaveFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

using OpenALTest = AudioTest;

TEST_F(OpenALTest, WinPlaysIntoAWaveFileThroughTheDevice)
{
    static const WaveFolder folder;
    const std::string wav = (folder.path / "mix.wav").string();
    const std::string conf = (folder.path / "alsoft.conf").string();
    std::ofstream(conf) << "drivers = wave\n[wave]\nfile = " << wav << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::unsetenv("ALSOFT_DRIVERS"); // the test environment's null driver would win over the file

    ASSERT_TRUE(AudioSystem::Init(false)) << "the wave writer is a sound device";
    EXPECT_STREQ(AudioSystem::Backend().Name(), "openal");
    EXPECT_EQ(AudioSystem::Null(), nullptr);
    GameObject* go = GameObject::Create("Jingle");
    auto* source = go->AddComponent<AudioSource>();
    source->SetClipName("Win");
    ASSERT_NE(source->clip(), nullptr);
    const float length = source->clip()->length();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    RunFor(length + 0.3f);
    EXPECT_FALSE(source->isPlaying()) << "the clip has ended";
    AudioSystem::Shutdown(); // closing the device finishes the file

    std::string error;
    const AudioClipPtr mix = WavFile::Read(wav, error);
    ASSERT_NE(mix, nullptr) << error;
    EXPECT_GE(mix->length(), length);
    EXPECT_LT(mix->length(), length + 10.0f);
    EXPECT_GT(mix->Rms(), 0.03f) << "the jingle is in the mix";
    EXPECT_GT(mix->Peak(), 0.3f);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(OpenALTest, AFailedDeviceMeansSilentModeAndOneLogLine)
{
    EXPECT_FALSE(AudioSystem::Init(false, "No Such Sound Card"));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_THAT(m_log[0], HasSubstr("audio: cannot open sound device \"No Such Sound Card\"; running silent"));
    ASSERT_NE(AudioSystem::Null(), nullptr);
    AudioSystem::Null()->SetRecording(true);
    GameObject* go = GameObject::Create("Speaker");
    auto* source = go->AddComponent<AudioSource>();
    source->SetClipName("Coins");
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(AudioSystem::Null()->CountPlays("Coins"), 1);
    Engine::RunFrames(60);
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(OpenALTest, SourcesArePooledBuffersUploadedOnceAndThePauseHolds)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_TRUE(AudioSystem::Init(false));
    auto* al = dynamic_cast<OpenALBackend*>(&AudioSystem::Backend());
    ASSERT_NE(al, nullptr);

    const AudioClipPtr beep = Tone("Beep", 3.0f);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) {
        sources.push_back(GameObject::Create("S" + std::to_string(i))->AddComponent<AudioSource>());
        sources.back()->SetClip(beep);
    }
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5; ++i)
            sources[static_cast<size_t>(i)]->Play();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(sources[static_cast<size_t>(i)]->isPlaying());
        for (int i = 0; i < 5; ++i)
            sources[static_cast<size_t>(i)]->Stop();
    }
    EXPECT_EQ(al->sourceCount(), 5u) << "stopped sources go back to the pool";
    EXPECT_EQ(al->bufferCount(), 1u) << "one upload per clip";
    EXPECT_EQ(al->activeCount(), 0u);

    // More at once than the pool may hold: the extra plays are dropped, logged once.
    for (AudioSource* s : sources)
        s->Play();
    EXPECT_EQ(al->sourceCount(), OpenALBackend::MAX_SOURCES);
    EXPECT_FALSE(sources.back()->isPlaying());
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_THAT(m_log[0], HasSubstr("no free OpenAL source"));
    for (AudioSource* s : sources)
        s->Stop();

    // The pause holds a play where it is; the resume lets it run on.
    AudioSource* src = sources[0];
    src->Play();
    ASSERT_TRUE(Eventually([&] { return src->time() > 0.0f; }));
    AudioListener::SetPause(true);
    const float held = src->time();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    AudioSystem::Update();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), held);
    AudioListener::SetPause(false);
    EXPECT_TRUE(Eventually([&] { return src->time() > held; }));

    // A short clip ends by itself and its source returns to the pool.
    src->SetClip(Tone("Blip", 0.05f));
    src->Play();
    EXPECT_TRUE(Eventually([&] { return !src->isPlaying(); }));
    AudioSystem::Update();
    EXPECT_EQ(al->activeCount(), 0u);
    EXPECT_EQ(al->bufferCount(), 2u);
}

} // namespace
