// floor: the least a frame can cost on this machine's graphics stack, measured the way
// the game's --profile measures its own frames, so that bench/figures.sh can print the
// game's figures as ratios to it. SDL2 and OpenGL only (no engine code): a window (or
// the offscreen driver), a clear, N textured full-screen quads (blended from the second
// on) and glFinish are a frame's time; the buffer swap follows, untimed, as in the game.
//
//   floor [--frames N] [--quads N] [--width W] [--height H]
//
// Prints one line like the game's profile line:
//   floor frames <n> frame_ms_avg <a> frame_ms_p95 <p> startup_ms <s> peak_rss_mb <r>
#include "game/ProcessStats.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

GLuint Compile(GLenum type, const std::string& source)
{
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "floor: shader: %s\n", log);
        std::exit(2);
    }
    return s;
}

SDL_GLContext OpenContext(SDL_Window*& window, int w, int h)
{
    // Desktop 3.3 core first, then ES 3.0: the same order as the game's platform layer.
    const int profiles[2][3] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    for (const auto& p : profiles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p[1]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p[2]);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window)
            continue;
        if (SDL_GLContext ctx = SDL_GL_CreateContext(window))
            return ctx;
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const Clock::time_point constructed = Clock::now();
    int frames = 900, quads = 1, width = 540, height = 960;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--frames"))
            frames = std::max(v, 1);
        else if (!std::strcmp(argv[i], "--quads"))
            quads = std::max(v, 0);
        else if (!std::strcmp(argv[i], "--width"))
            width = std::max(v, 1);
        else if (!std::strcmp(argv[i], "--height"))
            height = std::max(v, 1);
        else {
            std::fprintf(stderr, "usage: floor [--frames N] [--quads N] [--width W] [--height H]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = OpenContext(window, width, height);
    if (!context) {
        std::fprintf(stderr, "floor: no GL context: %s\n", SDL_GetError());
        return 2;
    }
    SDL_GL_SetSwapInterval(0);

    const std::string version = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision mediump float;\n";
    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, version + R"(
        const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
        out vec2 uv;
        void main() { uv = corners[gl_VertexID] * 0.5 + 0.5; gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); })"));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, version + R"(
        uniform sampler2D image;
        uniform float alpha;
        in vec2 uv;
        out vec4 colour;
        void main() { colour = texture(image, uv) * alpha; })"));
    glLinkProgram(program);
    glUseProgram(program);
    const GLint alphaAt = glGetUniformLocation(program, "alpha");

    // A picture the size of the screen (a gradient with a grid), mipmapped like the
    // game's atlas.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            const bool line = x % 32 == 0 || y % 32 == 0;
            p[0] = static_cast<unsigned char>(255 * x / width);
            p[1] = static_cast<unsigned char>(255 * y / height);
            p[2] = line ? 255 : 96;
            p[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, width, height);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<float> frameMs;
    frameMs.reserve(static_cast<size_t>(frames));
    double startupMs = -1.0;
    for (int f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        const Clock::time_point start = Clock::now();
        glClearColor(0.6f, 0.8f, 0.95f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int q = 0; q < quads; ++q) {
            if (q == 1)
                glEnable(GL_BLEND);
            glUniform1f(alphaAt, q == 0 ? 1.0f : 0.5f);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisable(GL_BLEND);
        glFinish(); // as the game's profile: the driver's work is inside, the swap is not
        frameMs.push_back(static_cast<float>(std::chrono::duration<double, std::milli>(Clock::now() - start).count()));
        SDL_GL_SwapWindow(window);
        if (startupMs < 0.0) {
            const double since = std::chrono::duration<double, std::milli>(Clock::now() - constructed).count();
            const double age = processstats::AgeSeconds() * 1000.0;
            startupMs = age >= since - 20.0 && age <= since + 60000.0 ? std::max(age, since) : since;
        }
    }

    std::vector<float> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    const size_t p95 = std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(0.95 * static_cast<double>(sorted.size()))) - 1);
    const double avg = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(frameMs.size());
    std::printf("floor frames %d frame_ms_avg %.3f frame_ms_p95 %.3f startup_ms %.1f peak_rss_mb %.1f\n", frames, avg,
                static_cast<double>(sorted[p95]), startupMs, processstats::PeakRssMb());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
