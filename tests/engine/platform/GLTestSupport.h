#pragma once
// Shared fixture of the render tests: a hidden 540x960 window with a GL context (the
// offscreen EGL driver under ctest), the GL back end inside a render system, helpers to
// build a scene and to read pixels. Skips when the machine offers no GL context.
//
// The platform is taken out of the frame loop so that frames are never shown: pixels
// are read from the back buffer the frame was drawn into.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshBuilders.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLHeaders.h"
#include "engine/render/gl/GLRenderBackend.h"
#include "engine/render/gl/Overlay.h"
#include "engine/render/gl/RenderSettings.h"
#include "engine/platform/Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gltest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Sum() const { return r + g + b; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline eng::MaterialPtr MakeMaterial(const std::string& name, const glm::vec4& colour,
                                     eng::Shading shading = eng::Shading::Unlit, bool transparent = false)
{
    auto m = std::make_shared<eng::Material>(name);
    m->SetColour(colour);
    m->SetShading(shading);
    m->SetTransparency(transparent ? eng::Transparency::Transparent : eng::Transparency::Opaque);
    return m;
}

class GLTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 540;
    static constexpr int HEIGHT = 960;

    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::MaterialLibrary::Clear();
        eng::MeshLibrary::Clear();
        eng::RenderSettings::Reset();
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
        m_platform = std::make_unique<eng::Platform>();
        eng::PlatformConfig config;
        config.width = WIDTH;
        config.height = HEIGHT;
        config.hidden = true;
        config.vsync = false;
        ConfigurePlatform(config);
        std::string error;
        if (!m_platform->Init(config, error))
            GTEST_SKIP() << "no GL context on this machine: " << error;
        eng::Engine::RemoveSystem(m_platform.get()); // never show a frame: read the back buffer
        auto backend = eng::GLRenderBackend::Create(error);
        ASSERT_TRUE(backend) << error;
        m_gl = backend.get();
        m_render = std::make_unique<eng::RenderSystem>(std::move(backend));
        eng::Engine::AddSystem(m_render.get());
    }

    void TearDown() override
    {
        m_render.reset();
        eng::Engine::ResetAll();
        if (m_platform)
            m_platform->Shutdown();
        m_platform.reset();
        eng::RenderSettings::Reset();
        eng::MaterialLibrary::Clear();
        eng::MeshLibrary::Clear();
        eng::Log::SetSink(nullptr);
    }

    virtual void ConfigurePlatform(eng::PlatformConfig&) {}

    // One engine frame of 1/60 s, finished on the GPU.
    void Frame(int n = 1)
    {
        eng::Engine::RunFrames(n, 1.0f / 60.0f);
        glFinish();
    }

    static Rgb Pixel(int x, int y)
    {
        unsigned char px[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
    static Rgb PixelAt(const glm::vec3& screen)
    {
        return Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    static eng::Camera* MakeCamera(const glm::vec3& pos = {0, 0, -5}, const glm::vec3& euler = {},
                                   const glm::vec4& background = {0.2f, 0.3f, 0.5f, 1.0f})
    {
        eng::GameObject* go = eng::GameObject::Create("Camera");
        go->SetTag(eng::Camera::MAIN_CAMERA_TAG);
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles(euler);
        auto* cam = go->AddComponent<eng::Camera>();
        cam->SetBackgroundColour(background);
        cam->SetFarClipPlane(200.0f);
        return cam;
    }

    eng::MeshRenderer* MakeObject(const std::string& name, eng::MeshPtr mesh, const glm::vec3& pos,
                                  std::vector<eng::MaterialPtr> materials, bool castShadows = false)
    {
        eng::GameObject* go = eng::GameObject::Create(name);
        go->transform().SetPosition(pos);
        go->AddComponent<eng::MeshFilter>()->SetSharedMesh(std::move(mesh));
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterials(std::move(materials));
        r->SetCastShadows(castShadows);
        return r;
    }

    // A plain background without gradient or fog, for exact colour checks.
    static void PlainSky()
    {
        eng::RenderSettings& s = eng::RenderSettings::Current();
        s.useCameraBackground = false;
        s.skyTop = s.skyHorizon = s.fogColour = {0.2f, 0.3f, 0.5f};
        s.fog = false;
        s.shadows = false;
    }

    std::unique_ptr<eng::Platform> m_platform;
    std::unique_ptr<eng::RenderSystem> m_render;
    eng::GLRenderBackend* m_gl = nullptr;
    std::vector<std::string> m_errors;
};

} // namespace gltest
