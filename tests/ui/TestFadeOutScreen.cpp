/*
 * Drives the black screen fade frame by frame at 60 frames a second and checks its timing, its
 * drawing and the scene changes hidden behind it. Each test starts in a small scene written to a
 * temporary folder, with a draw hook recording the opacity, depth and texture of what the fade
 * draws. Opacity moves by 2.5 times the speed per second, so at speed 1 a full fade takes 0.4
 * seconds, or 24 frames; the frame counts in the tests follow from that.
 */
#include "PagesTestSupport.h"

#include "engine/core/SceneManager.h"
#include "ui/FadeOutScreen.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using namespace eng;
using namespace pagestest;

namespace {

class FadeTest : public PagesTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: it resets the engine and saves the asset folder that its
        // TearDown restores, so the folder may be changed only after it.
        PagesTest::SetUp();
        FadeOutScreen::ResetStatics();
        m_dir = std::filesystem::temp_directory_path() /
                ("vantrel-fade-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir / "scenes");
        std::ofstream(m_dir / "scenes" / "Start.json") << R"({"objects": [{"name": "StartThing"}]})";
        std::ofstream(m_dir / "scenes" / "Next.json") << R"({"objects": [{"name": "NextThing"}]})";
        Resources::SetAssetDir(m_dir.string());
        SceneManager::LoadScene("Start");
        // The requested scene needs a frame to become current; the tests expect StartThing to
        // exist from the beginning.
        Frame();
        fade = FadeOutScreen::Instance();
        FadeOutScreen::drawHook = [this](const FadeOutScreen::Draw& d) {
            draws.push_back(d.tint.a);
            depth = d.depth;
            texture = std::string(d.texture);
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the engine is reset and the
        // members go away.
        FadeOutScreen::drawHook = nullptr;
        PagesTest::TearDown();
        FadeOutScreen::ResetStatics();
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    FadeOutScreen* fade = nullptr;
    std::vector<float> draws;
    float depth = 0.0f;
    std::string texture;
};

TEST_F(FadeTest, FadesAtItsSpeedAndDrawsOnlyWhenNotClear)
{
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->m_fAlpha, 0.0f);
    EXPECT_TRUE(fade->IsDir(-1));
    Frames(5);
    EXPECT_TRUE(draws.empty()) << "clear: nothing drawn";

    // The result is the length of a full fade in seconds: 1 / (2.5 * 2) = 0.2.
    EXPECT_FLOAT_EQ(fade->BeginFade(1, 2.0f), 0.2f);
    Frames(6);
    // Six frames give 2.5 * 2 * 6 / 60 = 0.5, with one draw in each frame.
    EXPECT_NEAR(fade->m_fAlpha, 2.5f * 2.0f * 6.0f / 60.0f, 1e-4f);
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_NEAR(draws.back(), fade->m_fAlpha, 1e-6f);
    EXPECT_EQ(depth, -1000.0f);
    EXPECT_EQ(texture, "Textures/black_bg");
    Frames(10);
    // Ten more frames would carry the value to about 1.33, so it has to be clamped at 1.
    EXPECT_EQ(fade->m_fAlpha, 1.0f);
    EXPECT_TRUE(fade->IsFinished(1));

    // Thresholds of the finish tests.
    fade->Reset(0.001f);
    // Both limits are inclusive: 0.001 counts as clear and 0.999 as black, while values just short
    // of them do not.
    EXPECT_TRUE(fade->IsFinished(-1));
    fade->Reset(0.0011f);
    EXPECT_FALSE(fade->IsFinished(-1));
    fade->Reset(0.999f);
    EXPECT_TRUE(fade->IsFinished(1));
    fade->Reset(0.9989f);
    EXPECT_FALSE(fade->IsFinished(1));
}

TEST_F(FadeTest, LoadSceneAsyncTurnsBlackFirstThenSwitches)
{
    fade->LoadSceneAsync("Next", 1.0f);
    EXPECT_TRUE(fade->IsDir(1));
    // After ten of the 24 frames the screen is only about 0.42 black, so loading must not have
    // begun.
    Frames(10);
    EXPECT_NE(FindGameObject("StartThing"), nullptr) << "no load before the screen is black";
    EXPECT_FALSE(fade->m_async);
    int frames = 0;
    // The limit turns a scene that never arrives into a failed check instead of an endless loop.
    while (!FindGameObject("NextThing") && frames < 200) {
        Frame();
        ++frames;
        if (FindGameObject("NextThing")) {
            EXPECT_GE(fade->m_fAlpha, 0.999f) << "switches behind a black screen";
        }
    }
    EXPECT_NE(FindGameObject("NextThing"), nullptr);
    EXPECT_EQ(FindGameObject("StartThing"), nullptr);
    EXPECT_EQ(FadeOutScreen::Instance(), fade) << "it survives the scene change";
}

TEST_F(FadeTest, LoadSceneClearsWhileLoadingAndSwitchesOnceBlack)
{
    fade->Reset(1.0f);
    EXPECT_FLOAT_EQ(fade->LoadScene("Next", 1.0f), 0.4f);
    EXPECT_TRUE(fade->IsDir(-1));
    Frame();
    EXPECT_LT(fade->m_fAlpha, 1.0f) << "clearing while the scene loads";
    // Far more than the 24 frames to clear and 24 to turn black again, so the switch is over by
    // now.
    Frames(200);
    EXPECT_NE(FindGameObject("NextThing"), nullptr);
    EXPECT_TRUE(fade->IsDir(1)) << "turned black for the switch";
    EXPECT_EQ(fade->LoadScene("", 1.0f), 0.0f);
    EXPECT_FALSE(fade->m_async);
}

TEST_F(FadeTest, AMissingSceneClearsTheScreenAgain)
{
    fade->LoadSceneAsync("Nowhere", 1.0f);
    // Black is reached after about 24 frames; only then is the load tried, and its failure turns
    // the direction back.
    Frames(60);
    EXPECT_THAT(m_log, testing::Contains(testing::HasSubstr("Nowhere")));
    EXPECT_TRUE(fade->IsDir(-1));
    // Clearing a full black takes 24 frames, so 30 are enough.
    Frames(30);
    EXPECT_TRUE(fade->IsFinished(-1)) << "the player is not left in front of a black screen";
    EXPECT_NE(FindGameObject("StartThing"), nullptr);
}

} // namespace
