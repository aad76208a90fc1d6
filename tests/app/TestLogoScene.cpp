/*
 * Checks two start-up components through frames stepped by hand. A fake screen reader feeds the
 * splash watcher one colour per read and records the frame of each read, so both the polling and
 * its end can be compared exactly. The logo is built anew for each combination of sound setting
 * and audio source, then asked after one frame whether it is playing.
 */
#include "AppTestSupport.h"

#include "app/OrvaneLogo.h"
#include "app/SplashGoneDetector.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace {

using Pz::SplashGoneDetector;

class LogoSceneTest : public apptest::AppTest {
protected:
    void TearDown() override
    {
        // The reader is a static that captures locals of a test by reference, so it must not
        // outlive that test.
        SplashGoneDetector::readScreenPixel = nullptr;
        AppTest::TearDown();
    }
};

TEST_F(LogoSceneTest, SplashWatcherChecksOncePerFrameUntilThePixelIsFullRed)
{
    // Splash colour for three frames, then the game's (red exactly 1).
    const std::vector<glm::vec4> pixels = {{0.2f, 0.2f, 0.2f, 1}, {254.0f / 255.0f, 1, 1, 1}, {0.9f, 0, 0, 1},
                                           {1, 0.3f, 0.1f, 1}};
    std::vector<int> readFrames;
    SplashGoneDetector::readScreenPixel = [&] {
        readFrames.push_back(eng::Time::frameCount);
        // The push above makes the size at least 1, so the first read gives index 0. From the
        // fourth read on the index stays at 3, the full red pixel.
        return pixels[std::min(readFrames.size(), pixels.size()) - 1];
    };
    auto* detector = eng::GameObject::Create("Splash")->AddComponent<SplashGoneDetector>();
    std::vector<int> heard;
    detector->onSplashScreenHidden = [&] { heard.push_back(eng::Time::frameCount); };

    Frames(8);
    // Eight frames ran but only four reads happened: polling ends with the hit.
    EXPECT_EQ(readFrames, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(heard, std::vector<int>{4});
    EXPECT_TRUE(detector->splashScreenHidden);
}

TEST_F(LogoSceneTest, SplashCountsAsGoneWithoutAPixelReaderOrListener)
{
    auto* detector = eng::GameObject::Create("Splash")->AddComponent<SplashGoneDetector>();
    Frames(1);
    EXPECT_TRUE(detector->splashScreenHidden);
}

TEST_F(LogoSceneTest, LogoPlaysItsOwnSoundOnceWhenSoundIsOn)
{
    struct Case {
        const char* name;
        bool soundOn;
        bool hasSource;
        bool sourceEnabled;
        bool plays;
    };
    const Case cases[] = {
        {"sound on", true, true, true, true},
        {"sound off", false, true, true, false},
        {"source disabled", true, true, false, false},
        {"no source", true, false, true, false},
    };
    auto clip = std::make_shared<eng::AudioClip>("Jingle", std::vector<float>(eng::AudioClip::FREQUENCY, 0.1f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::ResetRunState();
        eng::Prefs::SetInt(Pz::PzMusicSave::SOUND_ON, c.soundOn ? 1 : 0);
        Pz::PzMusicSave::Init();
        auto* go = eng::GameObject::Create("Logo");
        eng::AudioSource* source = nullptr;
        if (c.hasSource) {
            source = go->AddComponent<eng::AudioSource>();
            // With play on awake off, only the logo component can have started the sound.
            source->SetPlayOnAwake(false);
            source->SetClip(clip);
            source->SetEnabled(c.sourceEnabled);
        }
        go->AddComponent<OrvaneLogo>();
        Frames(1);
        // Without a source there is nothing to ask; that case passes by getting through its frame.
        if (source) {
            EXPECT_EQ(source->isPlaying(), c.plays);
        }
    }
}

} // namespace
