/*
 * Turns a vertex and a fragment source into one linked program, putting the preamble and the
 * caller's defines in front of both. Build goes through Compile twice and then links; each failure
 * deletes what was created so far and returns false with InfoLog's text in the error. The context
 * generation is stored with the program id, so Release deletes the program only in the context
 * that made it.
 */
#include "engine/render/gl/GLProgram.h"

#include "engine/render/gl/GLDevice.h"
#include "engine/render/gl/GLHeaders.h"

#include <vector>

namespace eng {
namespace {
std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, so 1 means an empty log.
    if (length <= 1)
        return "(no log)";
    std::vector<char> text(static_cast<size_t>(length));
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string s(text.data());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

GLuint Compile(GLenum stage, std::string_view name, std::string_view defines, std::string_view source, std::string& error)
{
    // The version directive has to come first in GLSL, so the preamble leads and the defines
    // follow it.
    const std::string text = GLProgram::Preamble() + std::string(defines) + std::string(source);
    const GLuint shader = glCreateShader(stage);
    const char* ptr = text.c_str();
    glShaderSource(shader, 1, &ptr, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "shader \"" + std::string(name) + "\" (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                "): " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

GLProgram::~GLProgram() { Release(); }

void GLProgram::Release()
{
    if (m_id != 0 && GLDevice::Owns(m_generation))
        glDeleteProgram(m_id);
    // The id is cleared even when its context is gone, so valid() turns false and a second Release
    // does nothing.
    m_id = 0;
}

bool GLProgram::IsES()
{
#ifdef __EMSCRIPTEN__
    return true;
#else
    return !epoxy_is_desktop_gl();
#endif
}

std::string GLProgram::Preamble()
{
    // Precision statements are part of GLSL 3.30 too (accepted and ignored), so both
    // versions get the same lines after the version.
    return std::string(IsES() ? "#version 300 es\n" : "#version 330 core\n") +
           "precision highp float;\nprecision highp int;\n";
}

bool GLProgram::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                      std::string& error, std::string_view defines)
{
    // Released before compiling, so a failed build leaves the object without a program rather than
    // with the old one.
    Release();
    const GLuint vs = Compile(GL_VERTEX_SHADER, name, defines, vertexSource, error);
    if (vs == 0)
        return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, name, defines, fragmentSource, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "shader \"" + std::string(name) + "\" (link): " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    m_id = program;
    m_generation = GLDevice::generation();
    return true;
}

int GLProgram::Uniform(const char* name) const { return m_id != 0 ? glGetUniformLocation(m_id, name) : -1; }

} // namespace eng
