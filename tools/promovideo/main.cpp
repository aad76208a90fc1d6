// promovideo OUT_DIR: a sample of the maker's file host for trying the cross promotion
// locally: the app list and one short looping clip per app, in the host's folder layout.
// Serve OUT_DIR over HTTP on 127.0.0.1 and point "hosts.cross_promo" at it.
#include "tools/promovideo/Mp4Writer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int W = 320;
constexpr int H = 192;
constexpr int FRAMES = 48;
constexpr int FPS = 24;

glm::ivec3 Mix(glm::ivec3 a, glm::ivec3 b, float t)
{
    return glm::ivec3(glm::mix(glm::vec3(a), glm::vec3(b), glm::clamp(t, 0.0f, 1.0f)));
}

// Three balls tossed in turn over a sunset sky.
glm::ivec3 Juggle(int frame, int x, int y)
{
    glm::ivec3 c = Mix({255, 140, 90}, {90, 60, 160}, static_cast<float>(y) / H);
    for (int b = 0; b < 3; ++b) {
        const float t = std::fmod(static_cast<float>(frame) / FRAMES + b / 3.0f, 1.0f);
        const float bx = W * (0.25f + 0.5f * t);
        const float by = H * (0.85f - 3.0f * t * (1.0f - t) * 0.9f);
        const float d = std::hypot(x - bx, y - by);
        const glm::ivec3 colours[3] = {{255, 230, 70}, {60, 220, 140}, {90, 170, 255}};
        if (d < 18.0f)
            c = d > 15.0f ? glm::ivec3(40, 30, 60) : colours[b];
    }
    return y > H - 20 ? glm::ivec3(60, 40, 90) : c;
}

// Blocks dropping onto a growing tower over a teal sky.
glm::ivec3 Stack(int frame, int x, int y)
{
    glm::ivec3 c = Mix({120, 220, 230}, {30, 120, 160}, static_cast<float>(y) / H);
    const int placed = frame / 12;
    const float fall = static_cast<float>(frame % 12) / 12.0f;
    for (int i = 0; i <= placed && i < 4; ++i) {
        const int top = H - 24 - 28 * (i + 1);
        const int y0 = i == placed ? static_cast<int>(-28 + (top + 28) * fall) : top;
        const int x0 = W / 2 - 50 + (i % 2 == 0 ? -8 : 8);
        if (x >= x0 && x < x0 + 100 && y >= y0 && y < y0 + 26)
            c = glm::ivec3(240 - 40 * i, 110 + 30 * i, 80 + 40 * i);
    }
    return y > H - 24 ? glm::ivec3(40, 80, 70) : c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: promovideo OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "site" / "orvanestorage";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "promovideo: cannot make %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::ofstream(dir / "applist_android_video.txt") << "Apps\n{\n"
                                                        "  APP vantrel com.vantrel.kickcaps 1\n"
                                                        "  APP Juggle com.example.juggle 1\n"
                                                        "  APP Stack com.example.stack 1\n"
                                                        "}\n";
    const bool ok = promovideo::WriteVideo((dir / "Juggle.mp4").string(), W, H, FRAMES, FPS, Juggle) &&
                    promovideo::WriteVideo((dir / "Stack.mp4").string(), W, H, FRAMES, FPS, Stack);
    if (!ok) {
        std::fprintf(stderr, "promovideo: the videos could not be written\n");
        return 1;
    }
    std::printf("promovideo: wrote %s\n", dir.string().c_str());
    return 0;
}
