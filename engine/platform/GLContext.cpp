#include "engine/platform/GLContext.h"

#include "engine/render/gl/GLDevice.h"
#include "engine/render/gl/GLHeaders.h"

#include "engine/platform/Sdl.h"

namespace eng {

GLContext::~GLContext() { Destroy(); }

void GLContext::PrepareAttributes(GLApi api, const GLContextConfig& config)
{
    Sdl().SDL_GL_ResetAttributes();
    if (api == GLApi::ES) {
        Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    Sdl().SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    Sdl().SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    Sdl().SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Sdl().SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthBits);
    Sdl().SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Sdl().SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, config.msaaSamples > 0 ? 1 : 0);
    Sdl().SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, config.msaaSamples > 0 ? config.msaaSamples : 0);
}

bool GLContext::Create(SDL_Window* window, GLApi api, std::string& error)
{
    Destroy();
    SDL_GLContext context = Sdl().SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string(api == GLApi::ES ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context refused: " + Sdl().SDL_GetError();
        return false;
    }
    if (Sdl().SDL_GL_MakeCurrent(window, context) != 0) {
        error = std::string("OpenGL context cannot be made current: ") + Sdl().SDL_GetError();
        Sdl().SDL_GL_DeleteContext(context);
        return false;
    }
    m_window = window;
    m_context = context;
    m_api = api;
    GLDevice::ContextCreated();
    const auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    m_description = std::string(api == GLApi::ES ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + ": " + text(GL_RENDERER) +
                    ", " + text(GL_VERSION);
    return true;
}

void GLContext::Destroy()
{
    if (!m_context)
        return;
    GLDevice::ContextDestroyed();
    Sdl().SDL_GL_MakeCurrent(m_window, nullptr);
    Sdl().SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
    m_window = nullptr;
    m_description.clear();
}

bool GLContext::SetSwapInterval(int interval)
{
    if (!m_context)
        return false;
    if (interval < 0 && Sdl().SDL_GL_SetSwapInterval(-1) == 0)
        return true;
    return Sdl().SDL_GL_SetSwapInterval(interval < 0 ? 1 : interval) == 0;
}

void GLContext::Swap()
{
    if (m_context)
        Sdl().SDL_GL_SwapWindow(m_window);
}

} // namespace eng
