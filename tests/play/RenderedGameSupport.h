#pragma once
// The game drawn for real in a test: a hidden 540x960 window (offscreen GL) with the
// world renderer and the interface pass. The window never shows a frame; pictures are
// read from its back buffer after each engine frame.
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLHeaders.h"
#include "engine/render/gl/GLInterfaceRenderer.h"
#include "engine/render/gl/GLRenderBackend.h"
#include "engine/ui/FontMetrics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace playtest {

class RenderedGame {
public:
    static constexpr int WIDTH = 540, HEIGHT = 960;

    // False with the reason when this machine has no GL context to offer.
    bool Start(std::string& why)
    {
        m_platform = std::make_unique<eng::Platform>();
        eng::PlatformConfig config;
        config.width = WIDTH;
        config.height = HEIGHT;
        config.hidden = true;
        config.vsync = false;
        if (!m_platform->Init(config, why))
            return false;
        eng::Engine::RemoveSystem(m_platform.get()); // never show a frame: read the back buffer
        auto backend = eng::GLRenderBackend::Create(why);
        if (!backend)
            return false;
        m_ui = eng::GLInterfaceRenderer::CreateForGame(*backend, eng::Resources::AssetDir(), why);
        if (!m_ui)
            return false;
        m_render = std::make_unique<eng::RenderSystem>(std::move(backend));
        eng::Engine::AddSystem(m_render.get());
        return true;
    }
    // The renderers go first; the window after the engine's objects are gone.
    void StopRendering()
    {
        m_render.reset();
        m_ui.reset();
        eng::FontMetrics::SetCurrent(nullptr);
    }
    void CloseWindow()
    {
        if (m_platform)
            m_platform->Shutdown();
        m_platform.reset();
    }

    // The frame drawn last, RGBA rows bottom-up, at the screen's current size.
    static std::vector<uint8_t> Read(int width = WIDTH, int height = HEIGHT)
    {
        glFinish();
        std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    eng::Platform* platform() const { return m_platform.get(); }
    eng::GLInterfaceRenderer* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<eng::Platform> m_platform;
    std::unique_ptr<eng::GLInterfaceRenderer> m_ui;
    std::unique_ptr<eng::RenderSystem> m_render;
};

} // namespace playtest
