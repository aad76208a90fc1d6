#include "engine/ui/draw/SpriteAtlas.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/draw/ImageCheck.h"
#include "engine/ui/draw/SpriteFile.h"

#include <stb/stb_image.h>
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr int WHITE_SIDE = 4;

// One thing to place in the atlas: a drawn sprite, an icon picture or the white block.
struct Item {
    std::string name;
    std::vector<std::string> aliases;
    glm::ivec2 size{0};   // in catalog pixels, as drawn
    glm::ivec2 pixels{0}; // in the page, at the atlas's scale
    glm::vec4 border{0.0f};
    const SpriteDesc* sprite = nullptr; // drawn from shapes
    std::string iconPath;               // loaded from a PNG
    std::string label;                  // for messages
    bool white = false;
    // Filled by Pack. It covers the padded cell, so the sprite itself starts PADDING pixels in
    // from its corner.
    stbrp_rect rect{};
};

// The extension must match exactly, case included. Directory iteration has no defined order, so
// the result is sorted: which duplicate wins and how inline sprites are numbered both follow from
// this order. A missing folder gives an empty list, not an error.
std::vector<fs::path> FilesIn(const fs::path& dir, const char* extension)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::error_code fileEc;
        if (e.is_regular_file(fileEc) && e.path().extension() == extension)
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Packs every item into the smallest page of the list that holds them all; with none up
// to MAX_SIZE, packs what fits into the largest. 2048x1536 and 1024x896 are on the list:
// the game's art fits them at full and at half scale, and a software renderer keeps a
// quarter less texture than at the next square.
glm::ivec2 Pack(std::vector<Item>& items)
{
    static const glm::ivec2 pages[] = {{128, 128}, {256, 256}, {512, 256}, {512, 512}, {1024, 512}, {1024, 768}, {1024, 896},
                                       {1024, 1024}, {2048, 1024}, {2048, 1536}, {2048, 2048}};
    std::vector<stbrp_rect> rects(items.size());
    std::vector<stbrp_node> nodes(SpriteAtlas::MAX_SIZE);
    long area = 0;
    for (const Item& item : items)
        area += static_cast<long>(item.pixels.x + 2 * SpriteAtlas::PADDING) * (item.pixels.y + 2 * SpriteAtlas::PADDING);
    for (const glm::ivec2 page : pages) {
        if (static_cast<long>(page.x) * page.y < area && page != pages[std::size(pages) - 1])
            continue;
        for (size_t i = 0; i < items.size(); ++i) {
            rects[i] = stbrp_rect{};
            rects[i].id = static_cast<int>(i);
            rects[i].w = items[i].pixels.x + 2 * SpriteAtlas::PADDING;
            rects[i].h = items[i].pixels.y + 2 * SpriteAtlas::PADDING;
        }
        stbrp_context ctx;
        stbrp_init_target(&ctx, page.x, page.y, nodes.data(), static_cast<int>(nodes.size()));
        const bool all = stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1;
        if (all || page == pages[std::size(pages) - 1]) {
            for (const stbrp_rect& r : rects)
                items[static_cast<size_t>(r.id)].rect = r;
            return page;
        }
    }
    return pages[0];
}

// Copies a sprite's rows into the page and repeats its outermost pixels into the padding,
// so that filtering at its edges samples the sprite and never its neighbours.
void Blit(std::vector<uint8_t>& page, int pageWidth, const stbrp_rect& r, glm::ivec2 size, const uint8_t* src)
{
    const int pad = SpriteAtlas::PADDING;
    for (int y = -pad; y < size.y + pad; ++y) {
        // Clamping makes the padding repeat the edge: with a height of 10, y runs from -2 to 11,
        // and rows -2 and -1 read row 0 while 10 and 11 read row 9. Needs a size of at least 1 in
        // both directions.
        const int sy = std::clamp(y, 0, size.y - 1);
        for (int x = -pad; x < size.x + pad; ++x) {
            const int sx = std::clamp(x, 0, size.x - 1);
            const size_t to = (static_cast<size_t>(r.y + pad + y) * static_cast<size_t>(pageWidth) + static_cast<size_t>(r.x + pad + x)) * 4;
            const size_t from = (static_cast<size_t>(sy) * static_cast<size_t>(size.x) + static_cast<size_t>(sx)) * 4;
            std::memcpy(&page[to], &src[from], 4);
        }
    }
}

// Resamples a premultiplied RGBA picture to a smaller size, each output pixel the
// average of the source area it covers (partly covered pixels by their share): a box
// filter, as a mipmap level is, for any ratio.
void Downscale(const std::vector<uint8_t>& src, glm::ivec2 from, glm::ivec2 to, std::vector<float>& rows,
               std::vector<uint8_t>& out)
{
    // Weights of the source pixels for each output pixel along one axis.
    struct Tap {
        int first = 0;
        std::vector<float> weights;
    };
    auto taps = [](int n, int m) {
        std::vector<Tap> result(static_cast<size_t>(m));
        const double step = static_cast<double>(n) / m;
        for (int i = 0; i < m; ++i) {
            const double a = i * step;
            const double b = (i + 1) * step;
            Tap& t = result[static_cast<size_t>(i)];
            t.first = static_cast<int>(a);
            for (int k = t.first; k < n && k < b; ++k)
                t.weights.push_back(static_cast<float>((std::min<double>(k + 1, b) - std::max<double>(k, a)) / step));
        }
        return result;
    };
    const std::vector<Tap> tx = taps(from.x, to.x);
    const std::vector<Tap> ty = taps(from.y, to.y);
    // Columns first: to.x x from.y rows of floats.
    rows.assign(static_cast<size_t>(to.x) * static_cast<size_t>(from.y) * 4, 0.0f);
    for (int y = 0; y < from.y; ++y)
        for (int x = 0; x < to.x; ++x) {
            const Tap& t = tx[static_cast<size_t>(x)];
            float* dst = &rows[(static_cast<size_t>(y) * static_cast<size_t>(to.x) + static_cast<size_t>(x)) * 4];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const uint8_t* p = &src[(static_cast<size_t>(y) * static_cast<size_t>(from.x) + static_cast<size_t>(t.first) + k) * 4];
                for (int c = 0; c < 4; ++c)
                    dst[c] += static_cast<float>(p[c]) * t.weights[k];
            }
        }
    out.assign(static_cast<size_t>(to.x) * static_cast<size_t>(to.y) * 4, 0);
    for (int y = 0; y < to.y; ++y) {
        const Tap& t = ty[static_cast<size_t>(y)];
        for (int x = 0; x < to.x; ++x) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &rows[((static_cast<size_t>(t.first) + k) * static_cast<size_t>(to.x) + static_cast<size_t>(x)) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += p[c] * t.weights[k];
            }
            uint8_t* dst = &out[(static_cast<size_t>(y) * static_cast<size_t>(to.x) + static_cast<size_t>(x)) * 4];
            for (int c = 0; c < 4; ++c)
                dst[c] = static_cast<uint8_t>(std::clamp(sum[c] + 0.5f, 0.0f, 255.0f));
        }
    }
}

// An icon's pixels: decoded, rows turned bottom-up, alpha premultiplied.
bool LoadIcon(const std::string& path, glm::ivec2 size, std::vector<uint8_t>& out)
{
    const std::optional<std::string> bytes = ReadFile(path);
    if (!bytes)
        return false;
    int w = 0;
    int h = 0;
    int channels = 0;
    // Read the header first: a damaged file must not make the decoder allocate for
    // a size the icon slot cannot take.
    if (bytes->size() > (64u << 20) || !CheckPng(*bytes).empty() ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()), &w, &h,
                               &channels) ||
        w != size.x || h != size.y)
        return false;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()), &w, &h,
                                          &channels, 4);
    if (!data)
        return false;
    if (w != size.x || h != size.y) {
        stbi_image_free(data);
        return false;
    }
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        const stbi_uc* row = data + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        uint8_t* dst = &out[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
        for (int x = 0; x < w * 4; x += 4) {
            const unsigned a = row[x + 3];
            for (int c = 0; c < 3; ++c)
                dst[x + c] = static_cast<uint8_t>((row[x + c] * a + 127) / 255);
            dst[x + 3] = static_cast<uint8_t>(a);
        }
    }
    stbi_image_free(data);
    return true;
}

// Draws each item into its place on the page. Items cover disjoint rectangles, so they
// are shared among a few worker threads (drawing the art is most of the start-up cost);
// without threads the calling thread draws them all. Returns the errors, in item order.
std::vector<std::string> DrawItems(const std::vector<const Item*>& items, std::vector<uint8_t>& page, int pageWidth)
{
    std::vector<std::string> errors(items.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<uint8_t> buffer;
        std::vector<uint8_t> scaled;
        std::vector<float> rows;
        for (size_t i = next++; i < items.size(); i = next++) {
            const Item& item = *items[i];
            if (item.white) {
                buffer.assign(static_cast<size_t>(WHITE_SIDE * WHITE_SIDE * 4), 255);
            } else if (item.sprite) {
                RasterizeSprite(*item.sprite, buffer);
            } else if (!LoadIcon(item.iconPath, item.size, buffer)) {
                errors[i] = item.label + ": not a readable PNG";
                buffer.assign(static_cast<size_t>(item.size.x) * static_cast<size_t>(item.size.y) * 4, 0);
            }
            if (item.pixels != item.size) {
                Downscale(buffer, item.size, item.pixels, rows, scaled);
                buffer.swap(scaled);
            }
            Blit(page, pageWidth, item.rect, item.pixels, buffer.data());
        }
    };
    const unsigned helpers = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1u);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads: the ones running and this one finish the work
        }
    }
    work();
    for (std::thread& t : threads)
        t.join();
    errors.erase(std::remove(errors.begin(), errors.end(), std::string()), errors.end());
    return errors;
}

} // namespace

float SpriteAtlas::ScaleFor(int width, int height)
{
    const float ratio = std::max(static_cast<float>(width) / REFERENCE_WIDTH, static_cast<float>(height) / REFERENCE_HEIGHT);
    return std::clamp(std::ceil(ratio * 8.0f - 1e-4f) / 8.0f, 0.25f, 1.0f);
}

bool SpriteAtlas::Build(const std::string& assetsRoot, bool withPixels, float pixelScale)
{
    if (!(pixelScale > 0.0f) || pixelScale > 1.0f)
        pixelScale = 1.0f;
    bool ok = true;
    auto fail = [&ok](const std::string& line) {
        Log::Error(line);
        ok = false;
    };

    // Descriptions.
    std::vector<SpriteDesc> sprites;
    std::vector<std::string> inlineSprites;
    const fs::path root(assetsRoot);
    for (const fs::path& file : FilesIn(root / "Sprites", ".json")) {
        const std::string label = "Sprites/" + file.filename().string();
        const std::optional<std::string> text = ReadFile(file.string());
        if (!text) {
            fail(label + ": cannot be read");
            continue;
        }
        SpriteFile::Result parsed = SpriteFile::Parse(*text, label);
        for (const std::string& e : parsed.errors)
            fail(e);
        for (SpriteDesc& s : parsed.sprites)
            sprites.push_back(std::move(s));
        inlineSprites.insert(inlineSprites.end(), parsed.inlineSprites.begin(), parsed.inlineSprites.end());
    }

    // Everything to place, each name once.
    std::vector<Item> items;
    std::unordered_map<std::string, std::string> owner; // name -> where it was defined
    auto claim = [&](const std::string& name, const std::string& label, const std::string& what) {
        auto [it, fresh] = owner.emplace(name, label);
        if (!fresh)
            fail(label + ": " + what + " \"" + name + "\": also defined in " + it->second);
        return fresh;
    };
    {
        Item white;
        white.name = "#white";
        white.size = glm::ivec2(WHITE_SIDE);
        white.white = true;
        items.push_back(white);
    }
    for (const SpriteDesc& s : sprites) {
        if (!claim(s.name, s.file, "sprite"))
            continue;
        Item item;
        item.name = s.name;
        item.size = s.size;
        item.border = s.border;
        item.sprite = &s;
        item.label = s.file;
        for (const std::string& alias : s.aliases)
            if (claim(alias, s.file, "sprite"))
                item.aliases.push_back(alias);
        items.push_back(std::move(item));
    }
    for (const fs::path& file : FilesIn(root / "Icons", ".png")) {
        const std::string label = "Icons/" + file.filename().string();
        int w = 0;
        int h = 0;
        int channels = 0;
        if (!stbi_info(file.string().c_str(), &w, &h, &channels)) {
            fail(label + ": not a readable PNG");
            continue;
        }
        if (w < 1 || h < 1 || w > MAX_SIZE - 2 * PADDING || h > MAX_SIZE - 2 * PADDING) {
            fail(label + ": " + std::to_string(w) + "x" + std::to_string(h) + " does not fit the atlas");
            continue;
        }
        const std::string name = file.stem().string();
        if (!claim(name, label, "icon"))
            continue;
        Item item;
        item.name = name;
        item.size = glm::ivec2(w, h);
        item.iconPath = file.string();
        item.label = label;
        items.push_back(std::move(item));
    }

    for (Item& item : items)
        item.pixels = item.white ? item.size
                                 : glm::max(glm::ivec2(glm::round(glm::vec2(item.size) * pixelScale)), glm::ivec2(1));
    const glm::ivec2 page = Pack(items);

    for (const std::string& name : m_catalogNames)
        SpriteCatalog::Remove(name);
    m_catalogNames.clear();
    m_regions.clear();
    m_width = page.x;
    m_height = page.y;
    m_pixelScale = pixelScale;
    m_pixels.clear();
    m_pixelsReleased = false;
    if (withPixels)
        m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0);

    std::vector<const Item*> toDraw;
    for (Item& item : items) {
        if (!item.rect.was_packed) {
            fail(item.label + ": sprite \"" + item.name + "\": no room left in the " + std::to_string(MAX_SIZE) + "x" +
                 std::to_string(MAX_SIZE) + " atlas");
            continue;
        }
        if (withPixels)
            toDraw.push_back(&item);
        AtlasRegion region;
        const glm::vec2 pageSize(static_cast<float>(m_width), static_cast<float>(m_height));
        const glm::vec2 corner(static_cast<float>(item.rect.x + PADDING), static_cast<float>(item.rect.y + PADDING));
        region.uvMin = corner / pageSize;
        region.uvMax = (corner + glm::vec2(item.pixels)) / pageSize;
        region.size = item.size;
        region.border = item.border;
        if (item.white) {
            m_white = region;
            continue;
        }
        SpriteInfo info;
        info.size = glm::vec2(item.size);
        info.border = item.border;
        info.pivot = glm::vec2(0.5f);
        info.pixelsPerUnit = 100.0f;
        m_regions[item.name] = region;
        SpriteCatalog::Set(item.name, info);
        m_catalogNames.push_back(item.name);
        for (const std::string& alias : item.aliases) {
            m_regions[alias] = region;
            SpriteCatalog::Set(alias, info);
            m_catalogNames.push_back(alias);
        }
    }

    for (const std::string& error : DrawItems(toDraw, m_pixels, m_width))
        fail(error);

    m_inlineSprites = inlineSprites.empty() ? std::vector<std::string>{"ui/diamond"} : inlineSprites;
    for (const std::string& name : m_inlineSprites)
        if (!m_regions.count(name))
            fail("Sprites: inline sprite \"" + name + "\" is not in the atlas");
    ++m_version;
    return ok;
}

const AtlasRegion* SpriteAtlas::Find(std::string_view name) const
{
    const size_t hash = name.find('#');
    if (hash != std::string_view::npos)
        name = name.substr(0, hash);
    const auto it = m_regions.find(name);
    return it == m_regions.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::Names() const
{
    std::vector<std::string> names;
    names.reserve(m_regions.size());
    for (const auto& [name, region] : m_regions)
        names.push_back(name);
    // The map has no defined order. The white block is not listed, since it is not in m_regions.
    std::sort(names.begin(), names.end());
    return names;
}

void SpriteAtlas::ReleasePixels()
{
    // clear() would keep the allocation; swapping with an empty vector gives the memory back.
    // Regions and page size stay usable.
    std::vector<uint8_t>().swap(m_pixels);
    m_pixelsReleased = true;
}

SpriteAtlas& SpriteAtlas::Shared()
{
    // Created on first use and empty until Build is called on it.
    static SpriteAtlas atlas;
    return atlas;
}

} // namespace eng
