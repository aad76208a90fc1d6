#pragma once
// Platform: the game's window on SDL2 and its place in the frame loop. Init opens the
// window (size, title, resizable), makes the GL context (see GLContext), sets the screen
// size, installs the link opener and looks for a haptic device. As an engine system it
// pumps the window's events at the start of every frame (into Input, Screen and
// Application; see SdlEventTranslator) and, at the end of the frame, writes requested
// screenshots and shows the frame. Register it first, so its events are queued before
// the engine applies input.
//
// With SDL_VIDEODRIVER=offscreen there is no display: the window is an EGL surface
// rendered by the software renderer, offscreen() is true and the game should run on a
// fixed frame time.
#include "engine/core/Engine.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/SdlEventTranslator.h"

#include <glm/glm.hpp>

#include <string>

struct SDL_Window;

namespace eng {

struct PlatformConfig {
    std::string title = "Vantrel";
    int width = 540;   // window size in window coordinates
    int height = 960;
    bool resizable = true;
    bool hidden = false;           // no window on screen (tests, tools)
    bool vsync = true;             // wait for the display (not offscreen)
    bool pauseOnFocusLoss = true;  // losing focus pauses the application like minimising
    bool forceOffscreen = false;   // no display at all: the offscreen EGL driver (headless screenshots)
    bool letterbox = true;         // keep width:height in a resized window (black bars)
    // A window for a player: refuse SDL's offscreen driver unless it was asked for
    // (forceOffscreen, or SDL_VIDEODRIVER=offscreen), so that a run without a display
    // fails at once instead of playing to nobody.
    bool requireDisplay = false;
    GLContextConfig gl;
};

class Platform final : public EngineSystem {
public:
    Platform() = default;
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // False with the reason in error (no video device, no GL context); the platform is
    // then shut down again and the caller may fall back to running headless.
    bool Init(const PlatformConfig& config, std::string& error);
    // Closes the window and the context; destroy GL back ends first.
    void Shutdown();
    bool initialised() const { return m_window != nullptr; }

    bool offscreen() const { return m_offscreen; }
    // The display paces the frames (swap interval set); otherwise pace with FrameClock.
    bool vsync() const { return m_vsync; }
    const std::string& videoDriver() const { return m_driver; }
    SDL_Window* window() const { return m_window; }
    GLContext& context() { return m_context; }
    glm::ivec2 drawableSize() const;
    // Where the game's picture lies in the drawable: (x, y, width, height) in pixels from
    // the bottom left; the whole drawable unless the window was resized to another shape.
    const glm::ivec4& picture() const { return m_letterbox.picture(); }
    void SetWindowSize(int width, int height);
    // Frames shown since Init.
    long long framesPresented() const { return m_presented; }

    void BeginFrame() override;
    void EndFrame() override;
    // Applies the window's pending events now (BeginFrame does this every frame).
    void PumpEvents();
    // Copies the game's picture into the window with black bars around it (nothing to
    // do while the window has the game's shape); the window's framebuffer is bound after.
    void ComposeFrame();
    // Shows the frame drawn so far.
    void SwapBuffers();

    // The initialised platform, or nullptr.
    static Platform* current();

private:
    bool OpenWindow(GLApi api, std::string& error);
    void UpdateMetrics();

    PlatformConfig m_config;
    SDL_Window* m_window = nullptr;
    GLContext m_context;
    Letterbox m_letterbox;
    SdlEventTranslator m_events;
    std::string m_driver;
    bool m_offscreen = false;
    bool m_vsync = false;
    bool m_sdlVideo = false;
    bool m_registered = false;
    long long m_presented = 0;
};

} // namespace eng
