#pragma once
// GLContext: the OpenGL context of the game window through SDL. Desktop OpenGL 3.3 core
// first; OpenGL ES 3.0 when that is refused (or asked for), so the same shaders run on
// both. With SDL_VIDEODRIVER=offscreen SDL renders through EGL (Mesa llvmpipe, no X
// server); with a display it uses GLX or EGL as the system offers. Reports its life to
// GLDevice so GPU objects are never freed into a dead context.
#include <string>

struct SDL_Window;

namespace eng {

enum class GLApi { Desktop, ES };

struct GLContextConfig {
    bool preferES = false;       // try OpenGL ES 3.0 first (tests of the ES shader path)
    bool allowFallback = true;   // try the other API when the first is refused
    int depthBits = 24;
    int msaaSamples = 0;         // 0: none (multisampling is slow on software renderers)
};

class GLContext {
public:
    GLContext() = default;
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // The window attributes an API needs; set before the window is created (the EGL
    // configuration is chosen with the window).
    static void PrepareAttributes(GLApi api, const GLContextConfig& config);
    // A context for window, made current; false with SDL's reason in error.
    bool Create(SDL_Window* window, GLApi api, std::string& error);
    void Destroy();

    bool valid() const { return m_context != nullptr; }
    GLApi api() const { return m_api; }
    // 1 waits for the display's refresh, 0 does not; -1 tries adaptive first.
    bool SetSwapInterval(int interval);
    void Swap();
    // "OpenGL 3.3 core: <renderer> <version>", for the log.
    const std::string& description() const { return m_description; }

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    GLApi m_api = GLApi::Desktop;
    std::string m_description;
};

} // namespace eng
