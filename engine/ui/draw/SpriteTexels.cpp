#include "engine/ui/draw/SpriteTexels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

void SpriteTexels::Update(int width, int height, const std::vector<uint8_t>* pixels, uint32_t version)
{
    if (m_read && version == m_version && width == m_width && height == m_height)
        return;
    if (!pixels || width <= 0 || height <= 0 ||
        pixels->size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        // Nothing to read (yet): keep what the last picture said only if it is the same one.
        if (version != m_version)
            *this = SpriteTexels();
        return;
    }
    m_read = true;
    m_version = version;
    m_width = width;
    m_height = height;
    m_columns = (width + BLOCK - 1) / BLOCK;
    m_rows = (height + BLOCK - 1) / BLOCK;
    m_blocks.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), OPAQUE | WHITE | CLEAR);
    m_splits.assign(SPLIT_CACHE, SplitEntry());
    const uint8_t* p = pixels->data();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = m_blocks.data() + static_cast<size_t>(y / BLOCK) * static_cast<size_t>(m_columns);
        for (int x = 0; x < width; ++x, p += 4) {
            uint8_t flags = 0;
            if (p[3] == 255)
                flags |= OPAQUE;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255)
                flags |= WHITE;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0)
                flags |= CLEAR;
            row[x / BLOCK] &= flags;
        }
    }
}

bool SpriteTexels::Magnified(glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 screenSize) const
{
    if (m_blocks.empty())
        return false;
    // The largest texel extent over the smallest screen extent: whichever side the uv
    // axes lie along, no side has more texels than pixels.
    const glm::vec2 texels = glm::abs(uvMax - uvMin) * glm::vec2(static_cast<float>(m_width), static_cast<float>(m_height));
    return std::max(texels.x, texels.y) <= std::min(screenSize.x, screenSize.y);
}

bool SpriteTexels::MagnifiedAlong(glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 screenSize) const
{
    if (m_blocks.empty())
        return false;
    const glm::vec2 texels = glm::abs(uvMax - uvMin) * glm::vec2(static_cast<float>(m_width), static_cast<float>(m_height));
    return texels.x <= screenSize.x && texels.y <= screenSize.y;
}

// Texels per screen pixel, taken the worst way (a rotated or thin quad reads as more
// minified than it is).
float SpriteTexels::WorstRatio(glm::vec2 lo, glm::vec2 hi, glm::vec2 screenSize)
{
    const float texels = std::max(hi.x - lo.x, hi.y - lo.y);
    const float pixels = std::max(std::min(screenSize.x, screenSize.y), 1.0f);
    return texels / pixels;
}

// Texels per screen pixel of a quad whose u runs along x and v along y: the sampler's
// level of detail is that of the axis that shrinks most.
float SpriteTexels::AxisRatio(glm::vec2 lo, glm::vec2 hi, glm::vec2 screenSize)
{
    const glm::vec2 perPixel = (hi - lo) / glm::max(screenSize, glm::vec2(1.0f));
    return std::max(perPixel.x, perPixel.y);
}

// At that many texels per screen pixel: the mip levels the sampler may blend, each
// widening the footprint by a texel of its own (blocks of 2^level texels, bilinear
// neighbours). A sample at s reads texels floor(s) - below to ceil(s) + above. False when
// the quad is so minified that nothing useful is known.
bool SpriteTexels::Margins(float ratio, int& below, int& above)
{
    below = above = 2;
    if (ratio <= 0.5f) {
        // Magnified at least twice, level 0 alone is read (whatever rounding the
        // sampler's level of detail has): bilinear filtering of a sample inside the
        // rectangle reads from floor(lo) - 1 to ceil(hi). So a full-screen quad of the
        // atlas's 4x4 white block is plain colour.
        below = 1;
        above = 0;
    } else if (ratio > 1.0f) {
        const int level = static_cast<int>(std::ceil(std::log2(ratio)));
        if (level > 6)
            return false;
        below = above = 2 * (1 << level) + 1;
    }
    return true;
}

uint8_t SpriteTexels::Classify(glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 screenSize, bool alongAxes) const
{
    if (m_blocks.empty())
        return 0;
    const glm::vec2 size(static_cast<float>(m_width), static_cast<float>(m_height));
    const glm::vec2 lo = glm::min(uvMin, uvMax) * size, hi = glm::max(uvMin, uvMax) * size;
    int below = 0, above = 0; // texels of margin before lo and after hi
    if (!Margins(alongAxes ? AxisRatio(lo, hi, screenSize) : WorstRatio(lo, hi, screenSize), below, above))
        return 0;
    const int x0 = std::max(static_cast<int>(std::floor(lo.x)) - below, 0);
    const int y0 = std::max(static_cast<int>(std::floor(lo.y)) - below, 0);
    const int x1 = std::min(static_cast<int>(std::ceil(hi.x)) + above, m_width - 1);
    const int y1 = std::min(static_cast<int>(std::ceil(hi.y)) + above, m_height - 1);
    if (x1 < x0 || y1 < y0)
        return 0;
    uint8_t flags = OPAQUE | WHITE | CLEAR;
    for (int by = y0 / BLOCK; by <= y1 / BLOCK && flags; ++by) {
        const uint8_t* row = m_blocks.data() + static_cast<size_t>(by) * static_cast<size_t>(m_columns);
        for (int bx = x0 / BLOCK; bx <= x1 / BLOCK; ++bx)
            flags &= row[bx];
    }
    return flags;
}

SpriteTexels::Layout SpriteTexels::Split(glm::vec2 uvA, glm::vec2 uvB, glm::vec2 screenSize) const
{
    if (m_blocks.empty())
        return Layout();
    // A steady interface asks for the same quads every frame.
    uint32_t hash = 2166136261u;
    for (const float f : {uvA.x, uvA.y, uvB.x, uvB.y, screenSize.x, screenSize.y}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        hash = (hash ^ bits) * 16777619u;
    }
    SplitEntry& e = m_splits[(hash ^ (hash >> 15)) % m_splits.size()];
    if (e.uvA != uvA || e.uvB != uvB || e.screenSize != screenSize) {
        e.uvA = uvA;
        e.uvB = uvB;
        e.screenSize = screenSize;
        e.layout = Compute(uvA, uvB, screenSize);
    }
    return e.layout;
}

SpriteTexels::Layout SpriteTexels::Compute(glm::vec2 uvA, glm::vec2 uvB, glm::vec2 screenSize) const
{
    Layout out;
    const glm::vec2 size(static_cast<float>(m_width), static_cast<float>(m_height));
    const glm::vec2 a = uvA * size, b = uvB * size;
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    int below = 0, above = 0;
    if (!Margins(AxisRatio(lo, hi, screenSize), below, above) || hi.x <= lo.x || hi.y <= lo.y)
        return out;
    // The blocks any pixel of the quad reads from.
    const int x0 = std::max(static_cast<int>(std::floor(lo.x)) - below, 0) / BLOCK;
    const int y0 = std::max(static_cast<int>(std::floor(lo.y)) - below, 0) / BLOCK;
    const int x1 = std::min(static_cast<int>(std::ceil(hi.x)) + above, m_width - 1) / BLOCK;
    const int y1 = std::min(static_cast<int>(std::ceil(hi.y)) + above, m_height - 1) / BLOCK;
    if (x1 < x0 || y1 < y0)
        return out;
    const auto flags = [&](int bx, int by) {
        return m_blocks[static_cast<size_t>(by) * static_cast<size_t>(m_columns) + static_cast<size_t>(bx)];
    };
    // Texel coordinates to fractions from a to b (either way round), within 0..1.
    const auto fraction = [&](float s, int axis) {
        return std::clamp((s - a[axis]) / (b[axis] - a[axis]), 0.0f, 1.0f);
    };
    const auto toFractions = [&](glm::vec2 sLo, glm::vec2 sHi, glm::vec2& fLo, glm::vec2& fHi) {
        for (int axis = 0; axis < 2; ++axis) {
            const float p = fraction(sLo[axis], axis), q = fraction(sHi[axis], axis);
            fLo[axis] = std::min(p, q);
            fHi[axis] = std::max(p, q);
        }
    };

    // What is not clear, as a box of blocks: a sample at s reads something of it only
    // when s - above - 1 < its last texel + 1 and s + below + 1 > its first texel.
    int lx0 = x1 + 1, ly0 = y1 + 1, lx1 = x0 - 1, ly1 = y0 - 1;
    for (int by = y0; by <= y1; ++by)
        for (int bx = x0; bx <= x1; ++bx)
            if (!(flags(bx, by) & CLEAR)) {
                lx0 = std::min(lx0, bx);
                lx1 = std::max(lx1, bx);
                ly0 = std::min(ly0, by);
                ly1 = std::max(ly1, by);
            }
    if (lx1 < lx0) { // nothing but clear (Classify says so too)
        out.liveHi = glm::vec2(0.0f);
        return out;
    }
    const glm::vec2 liveLo = glm::max(lo, glm::vec2(lx0 * BLOCK - above - 1, ly0 * BLOCK - above - 1));
    const glm::vec2 liveHi = glm::min(hi, glm::vec2((lx1 + 1) * BLOCK + below, (ly1 + 1) * BLOCK + below));
    if (liveHi.x <= liveLo.x || liveHi.y <= liveLo.y) {
        out.liveHi = glm::vec2(0.0f);
        return out;
    }
    toFractions(liveLo, liveHi, out.liveLo, out.liveHi);

    // The largest box of white blocks (the tallest white run ending in each row, swept
    // with a stack of rising heights), then the samples that read inside it alone.
    const int columns = x1 - x0 + 1;
    if (columns > 64)
        return out;
    int heights[65] = {};
    int stack[65];
    int bestArea = 0, bx0 = 0, bx1 = -1, by0 = 0, by1 = -1;
    for (int by = y0; by <= y1; ++by) {
        for (int i = 0; i < columns; ++i)
            heights[i] = (flags(x0 + i, by) & WHITE) ? heights[i] + 1 : 0;
        heights[columns] = 0;
        int top = 0;
        for (int i = 0; i <= columns; ++i) {
            while (top > 0 && heights[stack[top - 1]] >= heights[i]) {
                const int h = heights[stack[--top]];
                const int left = top > 0 ? stack[top - 1] + 1 : 0;
                const int area = h * (i - left);
                if (area > bestArea) {
                    bestArea = area;
                    bx0 = x0 + left;
                    bx1 = x0 + i - 1;
                    by1 = by;
                    by0 = by - h + 1;
                }
            }
            stack[top++] = i;
        }
    }
    if (bestArea == 0)
        return out;
    // Reads stay in texels bx0 * BLOCK .. (bx1 + 1) * BLOCK - 1 when floor(s) - below and
    // ceil(s) + above do.
    const glm::vec2 whiteLo = glm::max(liveLo, glm::vec2(bx0 * BLOCK + below, by0 * BLOCK + below));
    const glm::vec2 whiteHi = glm::min(liveHi, glm::vec2((bx1 + 1) * BLOCK - 1 - above, (by1 + 1) * BLOCK - 1 - above));
    if (whiteHi.x <= whiteLo.x || whiteHi.y <= whiteLo.y)
        return out;
    out.white = true;
    toFractions(whiteLo, whiteHi, out.whiteLo, out.whiteHi);
    return out;
}

} // namespace eng
