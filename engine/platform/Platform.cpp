#include "engine/platform/Platform.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/BrowserPage.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/UrlLauncher.h"
#include "engine/render/gl/GLHeaders.h"

#include "engine/platform/Sdl.h"

#include <algorithm>

namespace eng {
namespace {
Platform* g_current = nullptr;

bool OffscreenAsked()
{
    const char* asked = Sdl().SDL_getenv("SDL_VIDEODRIVER");
    return asked && Sdl().SDL_strcasecmp(asked, "offscreen") == 0;
}
} // namespace

Platform::~Platform() { Shutdown(); }

Platform* Platform::current() { return g_current; }

bool Platform::OpenWindow(GLApi api, std::string& error)
{
    GLContext::PrepareAttributes(api, m_config.gl);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_config.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    flags |= static_cast<Uint32>(m_config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    const int w = std::max(m_config.width, 1);
    const int h = std::max(m_config.height, 1);
    m_window = Sdl().SDL_CreateWindow(m_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m_window) {
        error = std::string("window cannot be opened: ") + Sdl().SDL_GetError();
        return false;
    }
    if (m_context.Create(m_window, api, error))
        return true;
    Sdl().SDL_DestroyWindow(m_window);
    m_window = nullptr;
    return false;
}

bool Platform::Init(const PlatformConfig& config, std::string& error)
{
    Shutdown();
    m_config = config;
    // In a browser the window is the page's canvas, sized by the page's style.
    BrowserPage::CanvasSize(m_config.width, m_config.height);
    if (!TrySdl()) {
        error = SdlUnavailable();
        return false;
    }
    // Touches are handled as touches; SDL's mouse imitation would press twice.
    Sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Sdl().SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (config.forceOffscreen)
        Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#if defined(__linux__) && !defined(__ANDROID__)
    // Nothing to show a window on: say so before the video drivers are probed (they
    // print their own complaints).
    if (config.requireDisplay && !config.forceOffscreen && !OffscreenAsked() && !Sdl().SDL_getenv("DISPLAY") &&
        !Sdl().SDL_getenv("WAYLAND_DISPLAY") && !Sdl().SDL_getenv("SDL_VIDEODRIVER")) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
#endif
    if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("video cannot be started: ") + Sdl().SDL_GetError();
        return false;
    }
    m_sdlVideo = true;
    const char* driver = Sdl().SDL_GetCurrentVideoDriver();
    m_driver = driver ? driver : "";
    m_offscreen = m_driver == "offscreen";
    if (config.requireDisplay && !config.forceOffscreen && (m_offscreen || m_driver == "dummy") && !OffscreenAsked()) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY name none that can be reached)";
        Shutdown();
        return false;
    }

    const GLApi first = config.gl.preferES ? GLApi::ES : GLApi::Desktop;
    const GLApi second = first == GLApi::ES ? GLApi::Desktop : GLApi::ES;
    std::string firstError;
    if (!OpenWindow(first, firstError)) {
        std::string secondError;
        if (!config.gl.allowFallback || !OpenWindow(second, secondError)) {
            error = firstError + (secondError.empty() ? std::string() : "; " + secondError);
            Shutdown();
            return false;
        }
    }
    // Offscreen there is no display to wait for.
    m_vsync = !m_offscreen && config.vsync && m_context.SetSwapInterval(-1);
    if (!m_vsync)
        m_context.SetSwapInterval(0);

    UpdateMetrics();
    m_events.SetPauseOnFocusLoss(config.pauseOnFocusLoss);
    if (float ddpi = 0.0f; Sdl().SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f)
        Screen::dpi = ddpi;

    Application::isHeadless = false;
    UrlLauncher::Install();
    Haptics::Init();
    g_current = this;
    if (!m_registered) {
        Engine::AddSystem(this);
        m_registered = true;
    }
    m_presented = 0;
    Log::Info("platform: " + m_driver + ", " + m_context.description());
    return true;
}

void Platform::Shutdown()
{
    if (m_registered) {
        Engine::RemoveSystem(this);
        m_registered = false;
    }
    if (g_current == this)
        g_current = nullptr;
    ScreenCapture::ClearPending();
    if (m_context.valid())
        m_letterbox.Release();
    m_context.Destroy();
    if (m_window) {
        Sdl().SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_sdlVideo) {
        Haptics::Shutdown();
        Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_sdlVideo = false;
        if (Sdl().SDL_WasInit(0) == 0)
            Sdl().SDL_Quit();
    }
}

glm::ivec2 Platform::drawableSize() const
{
    if (!m_window)
        return {Screen::width, Screen::height};
    int w = 0, h = 0;
    Sdl().SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

void Platform::SetWindowSize(int width, int height)
{
    if (!m_window)
        return;
    Sdl().SDL_SetWindowSize(m_window, std::max(width, 1), std::max(height, 1));
    UpdateMetrics(); // some drivers (offscreen) announce no change
}

void Platform::UpdateMetrics()
{
    if (!m_window)
        return;
    int ww = 0, wh = 0;
    Sdl().SDL_GetWindowSize(m_window, &ww, &wh);
    const glm::ivec2 d = drawableSize();
    SdlEventTranslator::Metrics m;
    m.windowSize = {static_cast<float>(std::max(ww, 1)), static_cast<float>(std::max(wh, 1))};
    m.drawableSize = {static_cast<float>(std::max(d.x, 1)), static_cast<float>(std::max(d.y, 1))};
    const float aspect = m_config.letterbox && m_config.width > 0 && m_config.height > 0
                             ? static_cast<float>(m_config.width) / static_cast<float>(m_config.height)
                             : 0.0f;
    m_letterbox.Resize(d, aspect);
    const glm::ivec4& picture = m_letterbox.picture();
    m.pictureRect = glm::vec4(picture);
    m_events.SetMetrics(m);
    Screen::SetSize(picture.z, picture.w);
}

void Platform::PumpEvents()
{
    if (!m_window)
        return;
    SDL_Event e;
    while (Sdl().SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            UpdateMetrics();
        m_events.Handle(e);
    }
    m_events.Flush();
}

void Platform::BeginFrame()
{
    PumpEvents();
    if (m_window)
        m_letterbox.Bind();
}

void Platform::EndFrame()
{
    ScreenCapture::WritePending(); // the picture alone, without the bars
    ComposeFrame();
    SwapBuffers();
    // A minimised or hidden window shows nothing and its swaps may not wait: do not spin.
    if (m_events.hidden())
        Sdl().SDL_Delay(30);
}

void Platform::ComposeFrame()
{
    if (m_window)
        m_letterbox.Present();
}

void Platform::SwapBuffers()
{
    if (!m_window)
        return;
    m_context.Swap();
    // An offscreen surface has no display to pace it: without waiting here the driver
    // queues frame after frame, hundreds of megabytes over a long headless run.
    if (m_offscreen)
        glFinish();
    // Counts swaps, so frames of a hidden window are included.
    ++m_presented;
}

} // namespace eng
