// thumbnails: renders the icon of every character and bottle skin of the resources table
// from the game's own templates, as straight-alpha RGBA PNGs named by the icon's sprite
// name (the sprite atlas loads them by file stem).
#include "tools/thumbnails/ThumbnailRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: thumbnails [--assets DIR] [--out DIR] [--size N]\n"
    "\n"
    "  --assets D   the asset folder (default: VANTREL_ASSETS or the build's default)\n"
    "  --out D      where the PNGs go (default: <asset folder>/Icons)\n"
    "  --size N     icon width and height in pixels (default 256); drawn at twice that\n"
    "\n"
    "Needs an OpenGL context; without a display it uses the offscreen EGL driver.\n"
    "Exit status 0 when every icon was written, 1 on a failure, 2 on bad usage.\n";

// Accepts the text only if strtol consumes all of it, so "256px" fails. Empty text needs its own
// test, because there the end pointer also lands on the terminator. Values too large for a long
// are capped by strtol and fail the range check. On failure out is unchanged.
bool ParseSize(std::string_view text, int& out)
{
    char* end = nullptr;
    const std::string s(text);
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < 16 || v > 2048)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir;
    int size = 256;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // An option given last without its value matches none of these branches and ends as an
        // unknown argument with status 2.
        if (a == "--assets" && i + 1 < argc) {
            eng::Resources::SetAssetDir(argv[++i]);
        } else if (a == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], size)) {
                std::fprintf(stderr, "thumbnails: --size wants a whole number from 16 to 2048, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "thumbnails: unknown argument \"%s\"\n%s", argv[i], USAGE);
            return 2;
        }
    }
    // Chosen after all arguments are read, so --assets counts wherever it stands on the command
    // line.
    if (outDir.empty())
        outDir = (std::filesystem::path(eng::Resources::AssetDir()) / "Icons").string();
    const auto started = std::chrono::steady_clock::now();

    if (!eng::Physics::LoadSettings()) { // layer names must be known before templates load
        std::fprintf(stderr, "thumbnails: the physics settings of %s did not load\n", eng::Resources::AssetDir().c_str());
        return 1;
    }
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "thumbnails: cannot make %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }

    int status = 0;
    int written = 0;
    {
        // The enclosing block destroys the renderer, and with it the GL context, before the
        // summary is printed, so the reported time includes the shutdown.
        ThumbnailRenderer renderer;
        std::string error;
        std::vector<ThumbnailItem> characters, bottles;
        // The supersample of 2 fits ParseSize's limit: 2048 * 2 = 4096 is the largest surface Init
        // accepts. The item lists are only read once Init has succeeded.
        if (!renderer.Init(size, 2, error) || !ThumbnailRenderer::ShippedItems(characters, bottles, error)) {
            std::fprintf(stderr, "thumbnails: %s\n", error.c_str());
            return 1;
        }
        const struct {
            // Holds references, so the two lists must outlive this array.
            const std::vector<ThumbnailItem>& items;
            ThumbnailView view;
        } kinds[] = {{characters, ThumbnailRenderer::CharacterView()}, {bottles, ThumbnailRenderer::BottleView()}};
        for (const auto& kind : kinds) {
            std::vector<eng::CaptureImage> images;
            // A kind that fails writes none of its icons, even those already rendered, and ends
            // the run before the next kind. Files of an earlier kind stay.
            if (!renderer.RenderKind(kind.items, kind.view, images, error)) {
                std::fprintf(stderr, "thumbnails: %s\n", error.c_str());
                status = 1;
                break;
            }
            for (size_t i = 0; i < images.size(); ++i) {
                const std::string path = (std::filesystem::path(outDir) / (kind.items[i].name + ".png")).string();
                if (!eng::ScreenCapture::WritePng(path, images[i], error)) {
                    std::fprintf(stderr, "thumbnails: %s: %s\n", path.c_str(), error.c_str());
                    status = 1;
                    // A failed write costs only this icon; the rest are still tried, and the exit
                    // status remembers the failure.
                    continue;
                }
                ++written;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Printed after rendering or write failures too, counting only the files actually written.
    std::printf("thumbnails: %d icons of %dx%d in %s (%.1f s)\n", written, size, size, outDir.c_str(), seconds);
    return status;
}
