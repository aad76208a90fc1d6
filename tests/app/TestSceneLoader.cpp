#include "AppTestSupport.h"

#include "app/TqSceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

class SceneLoaderTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        WriteScene("Next", "");
        WriteScene("Other", "");
        m_loader = eng::GameObject::Create("SceneLoader")->AddComponent<TqSceneLoader>();
    }
    bool Shown() const { return m_loader->gameObject().activeSelf(); }
    // Runs frames until the curtain is hidden again; returns the frames it took.
    int RunUntilHidden(int limit = 200)
    {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (!Shown())
                return i;
        }
        return -1;
    }

    TqSceneLoader* m_loader = nullptr;
};

TEST_F(SceneLoaderTest, StartsHiddenAndKeptAcrossLoads)
{
    EXPECT_EQ(TqSceneLoader::I, m_loader);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(m_loader->CurtainAlpha(), 0.0f);
    EXPECT_EQ(m_loader->gameObject().scene(), eng::World::Get().persistentScene());

    // A second loader removes itself and leaves the first in charge.
    eng::GameObject::Create("Again")->AddComponent<TqSceneLoader>();
    Frames(1);
    EXPECT_EQ(eng::FindGameObject("Again"), nullptr);
    EXPECT_EQ(TqSceneLoader::I, m_loader);
}

TEST_F(SceneLoaderTest, LoadsBehindAFullCurtainThenFadesAndHides)
{
    m_loader->LoadScene("Next");
    EXPECT_TRUE(Shown());
    std::vector<float> alphas; // at the end of each frame
    int loadedFrame = -1;
    for (int frame = 0; frame < 60 && loadedFrame < 0; ++frame) {
        Frames(1);
        alphas.push_back(m_loader->CurtainAlpha());
        if (!m_loaded.empty())
            loadedFrame = frame;
    }
    ASSERT_GE(loadedFrame, 1);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Next"});
    // The curtain rose at 4 per second and covered the screen before the load was issued.
    EXPECT_NEAR(alphas[0], 4.0f / 60.0f, 1e-5f);
    EXPECT_EQ(alphas[loadedFrame - 1], 1.0f);
    EXPECT_LT(alphas[loadedFrame - 2], 1.0f);
    EXPECT_EQ(loadedFrame, 15); // 0.25 s of rise, then the load at the end of the next frame
    EXPECT_TRUE(m_loader->m_isLoaded);
    EXPECT_TRUE(m_loader->m_isFadingOut);

    Frames(1);
    EXPECT_NEAR(m_loader->CurtainAlpha(), 1.0f - 2.5f / 60.0f, 1e-5f);
    // 0.4 s to clear, one more frame to notice it.
    const int frames = RunUntilHidden();
    EXPECT_GE(frames, 23);
    EXPECT_LE(frames, 25);
    EXPECT_EQ(m_loader->CurtainAlpha(), 0.0f);
    EXPECT_TRUE(m_loader->m_nextScene.empty());
    EXPECT_FALSE(m_loader->m_isLoaded);
    EXPECT_FALSE(m_loader->m_isFadingOut);
    EXPECT_EQ(m_loaded.size(), 1u);
}

TEST_F(SceneLoaderTest, OtherScenesLoadingDoNotStartTheFade)
{
    m_loader->LoadScene("Next");
    eng::SceneManager::LoadScene("Other", eng::LoadSceneMode::Additive);
    Frames(1);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Other"});
    EXPECT_FALSE(m_loader->m_isFadingOut);
}

TEST_F(SceneLoaderTest, LoadWhileFadingRestartsFromAClearCurtain)
{
    m_loader->LoadScene("Next");
    while (!m_loader->m_isFadingOut && eng::Time::frameCount < 60)
        Frames(1);
    Frames(5);
    ASSERT_GT(m_loader->CurtainAlpha(), 0.0f);

    m_loader->LoadScene("Other");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(m_loader->CurtainAlpha(), 0.0f);
    EXPECT_FALSE(m_loader->m_isFadingOut);
    EXPECT_FALSE(m_loader->m_isLoaded);
    // A whole rise again before the new scene loads.
    int frames = 0;
    while (m_loaded.size() < 2 && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Next", "Other"}));
    EXPECT_EQ(frames, 16);
    EXPECT_GT(RunUntilHidden(), 0);
}

TEST_F(SceneLoaderTest, ImmediateShowCoversAtOnceAndStartFadeClearsEvenWhilePaused)
{
    eng::Time::timeScale = 0.0f; // the curtain runs on real time
    m_loader->ImmediateShow();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(m_loader->CurtainAlpha(), 1.0f);
    Frames(3);
    EXPECT_EQ(m_loader->CurtainAlpha(), 1.0f); // nothing to load, nothing fades
    EXPECT_TRUE(m_loaded.empty());

    m_loader->StartFade();
    const int frames = RunUntilHidden();
    EXPECT_GE(frames, 24);
    EXPECT_LE(frames, 26);
    EXPECT_TRUE(m_loaded.empty());
}

} // namespace
