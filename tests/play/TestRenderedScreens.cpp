// The game's pages drawn for real over the level: a full-screen page hides the level's
// HUD entirely, and a window turned to landscape keeps the portrait layout whole.
#include "tests/play/ScreensPlaySupport.h"

#include "tests/play/RenderedGameSupport.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using screensplay::ScreensPlayTest;

class RenderedScreensTest : public ScreensPlayTest {
protected:
    void SetUp() override
    {
        ScreensPlayTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "GL under LeakSanitizer"; // see RenderedPlayTest
#endif
        std::string error;
        if (!m_game.Start(error))
            GTEST_SKIP() << "no GL context on this machine: " << error;
    }
    void TearDown() override
    {
        m_game.StopRendering();
        eng::Time::timeScale = 1.0f;
        ScreensPlayTest::TearDown();
        m_game.CloseWindow();
    }

    // The level's HUD: the scene object "HUD" above the level manager's top bar.
    static eng::GameObject* Hud()
    {
        const TqLevelManager* lm = TqLevelManager::I.Get();
        eng::Transform* t = lm && lm->m_topUI ? &lm->m_topUI->transform() : nullptr;
        while (t && t->gameObject().name() != "HUD")
            t = t->parent();
        return t ? &t->gameObject() : nullptr;
    }

    // How many pixels change when the HUD is switched off (the game held still).
    int PixelsOfTheHud()
    {
        eng::GameObject* hud = Hud();
        if (!hud)
            return -1;
        Frame();
        const std::vector<uint8_t> with = playtest::RenderedGame::Read();
        hud->SetActive(false);
        Frame();
        const std::vector<uint8_t> without = playtest::RenderedGame::Read();
        hud->SetActive(true);
        int changed = 0;
        for (size_t i = 0; i + 3 < with.size(); i += 4)
            if (std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                    std::abs(with[i + 2] - without[i + 2]) > 6)
                ++changed;
        return changed;
    }

    playtest::RenderedGame m_game;
};

TEST_F(RenderedScreensTest, TheSkinsPageShowsNoPixelOfTheHudUnderIt)
{
    StoreReturningPlayer(1, 35);
    ASSERT_TRUE(Boot()) << Errors();
    eng::Time::timeScale = 0.0f; // pages still open; the level holds still
    EXPECT_GT(PixelsOfTheHud(), 500) << "on the home view the HUD shows (best score, diamonds)";

    ASSERT_TRUE(Press("SkinButton"));
    ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UISkins)); }, 120));
    Frames(10);
    EXPECT_EQ(PixelsOfTheHud(), 0) << "the HUD shows through the skins page";
    EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(RenderedScreensTest, ALandscapeWindowKeepsEveryHomeButtonInside)
{
    StoreReturningPlayer(1);
    ASSERT_TRUE(Boot()) << Errors();
    eng::Platform& window = *m_game.platform();
    window.SetWindowSize(960, 540);
    window.PumpEvents();
    Frames(5);
    const glm::ivec2 drawable = window.drawableSize();
    ASSERT_EQ(drawable, glm::ivec2(960, 540)) << "the offscreen driver resizes its surface";
    const glm::ivec4 picture = window.picture();
    EXPECT_EQ(picture.w, 540);
    EXPECT_NEAR(static_cast<float>(picture.z) / static_cast<float>(picture.w), 540.0f / 960.0f, 0.01f)
        << "the picture keeps its portrait shape";
    EXPECT_GE(picture.x, 0);
    EXPECT_LE(picture.x + picture.z, drawable.x);

    const UIPage* home = Page<UIHome>();
    ASSERT_NE(home, nullptr);
    int checked = 0;
    for (const auto& ref : home->m_buttons) {
        const eng::Button* button = ref.Get();
        const auto* rect = button ? eng::RectTransform::Cast(&button->transform()) : nullptr;
        if (!rect || !button->gameObject().activeInHierarchy())
            continue;
        ++checked;
        for (const glm::vec3& c : rect->GetWorldCorners()) {
            EXPECT_GE(c.x, 0.0f) << button->gameObject().name();
            EXPECT_LE(c.x, static_cast<float>(eng::Screen::width)) << button->gameObject().name();
            EXPECT_GE(c.y, 0.0f) << button->gameObject().name();
            EXPECT_LE(c.y, static_cast<float>(eng::Screen::height)) << button->gameObject().name();
        }
    }
    EXPECT_GE(checked, 4) << "settings, rate, skins and the character card";
    // A press on a button still reaches it through the bars' offset.
    EXPECT_TRUE(Press("SettingsButton"));
    EXPECT_TRUE(Errors().empty()) << Errors();
}

} // namespace
