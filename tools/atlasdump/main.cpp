// atlasdump OUT.png [assetsRoot] [--preview]
// Builds the sprite atlas and writes it as a PNG (straight alpha, top row first). With
// --preview the sprites are laid over a checkerboard, which shows white art and soft
// edges at a glance. Exits 1 when the atlas reported errors.
#include "engine/core/Resources.h"
#include "engine/ui/draw/SpriteAtlas.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string out;
    std::string root;
    bool preview = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--preview")
            preview = true;
        else if (out.empty())
            out = arg;
        else if (root.empty())
            root = arg;
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: atlasdump OUT.png [assetsRoot] [--preview]\n");
        return 2;
    }
    if (root.empty())
        root = eng::Resources::AssetDir();

    eng::SpriteAtlas atlas;
    const bool ok = atlas.Build(root, true);
    const int w = atlas.width();
    const int h = atlas.height();
    const std::vector<uint8_t>& src = atlas.pixels();
    std::vector<uint8_t> png(src.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t from = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            const unsigned a = src[from + 3];
            if (preview) {
                const unsigned bg = ((x / 16 + y / 16) % 2) ? 70 : 110;
                for (int c = 0; c < 3; ++c)
                    png[to + c] = static_cast<uint8_t>(src[from + c] + bg * (255 - a) / 255);
                png[to + 3] = 255;
            } else {
                for (int c = 0; c < 3; ++c)
                    png[to + c] = static_cast<uint8_t>(a ? (src[from + c] * 255 + a / 2) / a : 0);
                png[to + 3] = static_cast<uint8_t>(a);
            }
        }
    }
    if (!stbi_write_png(out.c_str(), w, h, 4, png.data(), w * 4)) {
        std::fprintf(stderr, "atlasdump: cannot write %s\n", out.c_str());
        return 2;
    }
    std::printf("%s: %dx%d, %zu sprites\n", out.c_str(), w, h, atlas.Names().size());
    return ok ? 0 : 1;
}
