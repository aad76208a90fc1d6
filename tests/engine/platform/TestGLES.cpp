/*
 * Draws a small scene through an OpenGL ES context, so the shaders must compile in that dialect
 * and still produce the expected pixels.
 */
#include "GLTestSupport.h"

#include "engine/render/gl/GLProgram.h"

using namespace eng;
using namespace gltest;

namespace {

// The same shaders on an OpenGL ES 3.0 context, as phones and WebGL2 run them.
class GLESTest : public GLTest {
protected:
    void ConfigurePlatform(PlatformConfig& config) override
    {
        config.gl.preferES = true;
        // Without this, a desktop context could stand in for ES and the test would prove nothing.
        config.gl.allowFallback = false;
    }
};

TEST_F(GLESTest, EveryShaderBuildsAsGlslEsAndDraws)
{
    EXPECT_TRUE(GLProgram::IsES());
    EXPECT_EQ(m_platform->context().api(), GLApi::ES);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(GLProgram::Preamble().rfind("#version 300 es\n", 0), 0u);
    RenderSettings::Current() = RenderSettings::Snow();
    Camera* cam = MakeCamera({0, 2, -5}, {15, 0, 0});
    auto glass = MakeMaterial("glass", {0.9f, 0.95f, 1, 0.4f}, Shading::Lit, true);
    glass->SetGloss(0.8f);
    MakeObject("Box", BuildBox({1, 1, 1}), {0, 0.5f, 0}, {MakeMaterial("red", {1, 0, 0, 1}, Shading::Flat)}, true);
    MakeObject("Glass", BuildSphere(0.5f, 2), {1.2f, 0.5f, 0}, {glass}, true);
    Frame();
    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({0, 0.5f, -0.5f})).r, 150);
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
}

} // namespace
