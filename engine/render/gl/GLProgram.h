#pragma once
// GLProgram: one linked shader program built from GLSL written in the common subset of
// GLSL 3.30 and GLSL ES 3.00. The version line is chosen at run time for the current
// context ("#version 330 core" on desktop OpenGL, "#version 300 es" on OpenGL ES and
// WebGL2), followed by default precisions, so one source serves every platform.
// Needs a current context.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class GLProgram {
public:
    GLProgram() = default;
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Compiles and links; false with the driver's log in error (naming the program and
    // stage). defines ("#define X\n" lines) go after the preamble of both stages. An
    // earlier program of this object is released first.
    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource, std::string& error,
               std::string_view defines = {});
    void Release();

    unsigned id() const { return m_id; }
    bool valid() const { return m_id != 0; }
    // -1 for a uniform the linker removed (setting it is then a no-op in GL).
    int Uniform(const char* name) const;

    // The first lines every shader gets for the current context.
    static std::string Preamble();
    // True when the current context is OpenGL ES (or WebGL2).
    static bool IsES();

private:
    unsigned m_id = 0;
    uint32_t m_generation = 0;
};

} // namespace eng
