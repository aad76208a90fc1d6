#include "GLTestSupport.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

using namespace eng;
using namespace gltest;

namespace {

// Draws what the test asks for in the overlay pass, as game components do.
class OverlayPainter : public Behaviour {
public:
    struct Call {
        bool fullScreen;
        glm::vec4 rect;
        glm::vec4 colour;
        float depth;
    };
    std::vector<Call> m_calls;
    void OnOverlay() override
    {
        for (const Call& c : m_calls) {
            if (c.fullScreen)
                Overlay::DrawFullScreen(c.colour, c.depth);
            else
                Overlay::DrawRect(c.rect, c.colour, c.depth);
        }
    }
};

class OverlayTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        PlainSky();
        MakeCamera();
        // A bright unlit wall over the whole view.
        MakeObject("Wall", BuildQuad({40, 40}), {0, 0, 2}, {MakeMaterial("wall", {0.8f, 0.6f, 1.0f, 1})});
        m_painter = GameObject::Create("Painter")->AddComponent<OverlayPainter>();
    }
    OverlayPainter* m_painter = nullptr;
};

TEST_F(OverlayTest, AHalfBlackFadeHalvesTheBrightness)
{
    Frame();
    const Rgb before = Pixel(WIDTH / 2, HEIGHT / 3);
    ASSERT_NEAR(before.r, 204, 2);
    m_painter->m_calls = {{true, {}, {0, 0, 0, 0.5f}, -1000.0f}};
    Frame();
    const Rgb after = Pixel(WIDTH / 2, HEIGHT / 3);
    EXPECT_NEAR(after.r, before.r / 2, 2) << after;
    EXPECT_NEAR(after.g, before.g / 2, 2) << after;
    EXPECT_NEAR(after.b, before.b / 2, 2) << after;
    EXPECT_EQ(m_gl->frameStats().overlayCommands, 1);

    // Nothing drawn in the next frame's overlay pass: the fade is gone.
    m_painter->m_calls.clear();
    Frame();
    EXPECT_NEAR(Pixel(WIDTH / 2, HEIGHT / 3).r, before.r, 2);
}

TEST_F(OverlayTest, LowerDepthDrawsOnTopAndRectanglesStayInPlace)
{
    m_painter->m_calls = {
        {true, {}, {0, 0, 1, 1}, -1000.0f},              // called first, but in front of everything
        {true, {}, {1, 0, 0, 1}, 0.0f},
        {false, {10, 20, 100, 50}, {0, 1, 0, 1}, -2000.0f}, // in front of the fade
    };
    Frame();
    const Rgb screen = Pixel(WIDTH / 2, HEIGHT / 2);
    EXPECT_GT(screen.b, 250) << screen;
    EXPECT_LT(screen.r, 5) << screen;
    EXPECT_GT(Pixel(15, 25).g, 250);          // inside the rectangle (pixels from the bottom left)
    EXPECT_GT(Pixel(105, 65).g, 250);
    EXPECT_LT(Pixel(115, 25).g, 5);           // right of it
    EXPECT_LT(Pixel(15, 75).g, 5);            // above it
}

TEST(OverlayQueue, CommandsLastOneFrameSoNothingPilesUpHeadless)
{
    Time::frameCount = 10;
    Overlay::DrawFullScreen({0, 0, 0, 1}, 5.0f);
    Overlay::DrawFullScreen({1, 1, 1, 1}, -5.0f);
    Overlay::DrawRect({0, 0, 1, 1}, {1, 0, 0, 1}, 5.0f);
    ASSERT_EQ(Overlay::Commands().size(), 3u);
    // Higher depth first (drawn below); equal depths in call order.
    EXPECT_EQ(Overlay::Commands()[0].colour, glm::vec4(0, 0, 0, 1));
    EXPECT_FALSE(Overlay::Commands()[1].fullScreen);
    EXPECT_EQ(Overlay::Commands()[2].colour, glm::vec4(1, 1, 1, 1));

    Time::frameCount = 11;
    EXPECT_TRUE(Overlay::Commands().empty()) << "last frame's commands are not drawn again";
    Overlay::DrawFullScreen({0, 0, 0, 0.5f});
    EXPECT_EQ(Overlay::Commands().size(), 1u);
    Time::frameCount = 0;
    Overlay::Clear();
}

} // namespace
