// The game scene drawn for real (offscreen GL with the interface pass): the aim marker
// and the target circle show on screen where their rectangles say.
#include "tests/play/PlayTestSupport.h"

#include "tests/play/RenderedGameSupport.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <string>
#include <vector>

namespace {

class RenderedPlayTest : public playtest::LevelPlayTest {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver's exit-time leaks cannot be told from ours here (see GL in
        // cmake/Vantrel.cmake); the pixel check runs in the normal build.
        GTEST_SKIP() << "GL under LeakSanitizer";
#endif
        LevelPlayTest::SetUp();
        std::string error;
        if (!m_game.Start(error))
            GTEST_SKIP() << "no GL context on this machine: " << error;
        m_ui = m_game.ui();
    }
    void TearDown() override
    {
        m_game.StopRendering();
        eng::Time::timeScale = 1.0f;
        LevelPlayTest::TearDown();
        m_game.CloseWindow();
    }

    // The frame rendered now (the game held still), as RGBA rows bottom-up.
    std::vector<uint8_t> Render()
    {
        Frame();
        return playtest::RenderedGame::Read();
    }

    // Where hiding a graphic changes the picture: the box around the changed pixels.
    struct Change {
        int count = 0;
        glm::ivec2 lo{100000}, hi{-1};
    };
    Change Difference(eng::Image& image)
    {
        const std::vector<uint8_t> with = Render();
        image.SetEnabled(false);
        const std::vector<uint8_t> without = Render();
        image.SetEnabled(true);
        Change c;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x) {
                const size_t i = (static_cast<size_t>(y) * 540 + static_cast<size_t>(x)) * 4;
                const int d = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                              std::abs(with[i + 2] - without[i + 2]);
                if (d > 24) {
                    ++c.count;
                    c.lo = glm::min(c.lo, glm::ivec2(x, y));
                    c.hi = glm::max(c.hi, glm::ivec2(x, y));
                }
            }
        return c;
    }

    static void ExpectWithin(const Change& c, const eng::RectTransform& rt, const char* what)
    {
        const auto corners = rt.GetWorldCorners(); // screen pixels on an overlay canvas
        glm::vec2 lo(corners[0]), hi(corners[0]);
        for (const glm::vec3& k : corners) {
            lo = glm::min(lo, glm::vec2(k));
            hi = glm::max(hi, glm::vec2(k));
        }
        SCOPED_TRACE(testing::Message() << what << ": rectangle (" << lo.x << ", " << lo.y << ")-(" << hi.x << ", "
                                        << hi.y << "), changed pixels (" << c.lo.x << ", " << c.lo.y << ")-("
                                        << c.hi.x << ", " << c.hi.y << ")");
        ASSERT_GT(c.count, 20) << "nothing of it is drawn";
        EXPECT_GE(c.lo.x, lo.x - 1.5f);
        EXPECT_GE(c.lo.y, lo.y - 1.5f);
        EXPECT_LE(c.hi.x, hi.x + 1.5f);
        EXPECT_LE(c.hi.y, hi.y + 1.5f);
        // and it covers its rectangle rather than a corner of it
        EXPECT_GT(c.hi.x - c.lo.x, 0.6f * (hi.x - lo.x));
        EXPECT_GT(c.hi.y - c.lo.y, 0.6f * (hi.y - lo.y));
    }

    playtest::RenderedGame m_game;
    eng::GLInterfaceRenderer* m_ui = nullptr;
};

TEST_F(RenderedPlayTest, AimMarkerAndTargetCircleAreDrawnWhereTheirRectanglesAre)
{
    UserData::SetCurrLevel(2);
    MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(RunUntil([] { return Aim() && Aim()->IsMarkerShown() && Aim()->IsSweepingX(); }, 1200));
    for (int i = 0; i < 60; ++i) // the circle has appeared in full
        Frame();
    TqTargetMov* aim = Aim();
    ASSERT_TRUE(aim && aim->IsMarkerShown());
    TqTargetHandler* circle = FirstCircleInUse(*aim);
    ASSERT_NE(circle, nullptr);
    eng::Image* marker = aim->m_targetImage.Get();
    eng::Image* ring = circle->m_normalTargetCircle.Get();
    ASSERT_TRUE(marker && ring);

    eng::Time::timeScale = 0.0f; // hold the game still between the pictures
    const Change m = Difference(*marker);
    ExpectWithin(m, *marker->rectTransform(), "marker");
    const Change r = Difference(*ring);
    ExpectWithin(r, *ring->rectTransform(), "target circle");
    EXPECT_GE(m_ui->stats().drawCalls, 1);
    EXPECT_LE(m_ui->stats().drawCalls, 6) << "the interface in a few calls: one per mode and layer";
    EXPECT_TRUE(Errors().empty()) << Errors();
}

} // namespace
