#include "engine/ui/draw/SpriteTexels.h"

#include <algorithm>
#include <cmath>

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

uint8_t SpriteTexels::Classify(glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 screenSize) const
{
    if (m_blocks.empty())
        return 0;
    const glm::vec2 size(static_cast<float>(m_width), static_cast<float>(m_height));
    const glm::vec2 lo = glm::min(uvMin, uvMax) * size, hi = glm::max(uvMin, uvMax) * size;
    // Texels per screen pixel, taken the worst way (a rotated or thin quad reads as more
    // minified than it is): the mip levels the sampler may blend, each widening the
    // footprint by a texel of its own (blocks of 2^level texels, bilinear neighbours).
    const float texels = std::max(hi.x - lo.x, hi.y - lo.y);
    const float pixels = std::max(std::min(screenSize.x, screenSize.y), 1.0f);
    const float ratio = texels / pixels;
    int below = 2, above = 2; // texels of margin before lo and after hi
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
            return 0;
        below = above = 2 * (1 << level) + 1;
    }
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

} // namespace eng
