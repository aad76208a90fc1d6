#pragma once
// SpriteTexels: what the sprite atlas holds in each part of it, kept after its pixels are
// freed, so that the draw list can draw a quad whose texels are all plain white as a
// plain colour (no texture fetch: the software rasteriser's costliest step) and leave out
// one whose texels are all clear. One byte per 4x4 block of the atlas (a 2048x1536
// atlas: 192 KB).
//
// A quad's texels are the ones its filtering can reach: its uv rectangle widened by the
// footprint of the mip levels it is drawn from (see Classify), so a flag holds for every
// pixel the quad covers, whichever level the sampler picks.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace eng {

class SpriteTexels {
public:
    // Flags of a part of the atlas (all of them hold for every texel of the part).
    static constexpr uint8_t OPAQUE = 1; // alpha 255
    static constexpr uint8_t WHITE = 2;  // 255, 255, 255, 255
    static constexpr uint8_t CLEAR = 4;  // 0, 0, 0, 0
    static constexpr int BLOCK = 4;

    // Reads an atlas of width x height RGBA8 texels (premultiplied, rows bottom-up). The
    // same version again does nothing; a picture too small for its size clears the table.
    void Update(int width, int height, const std::vector<uint8_t>* pixels, uint32_t version);
    bool empty() const { return m_blocks.empty(); }

    // The flags of the texels a quad samples: uv rectangle uvMin..uvMax (either corner
    // first) drawn over a screen rectangle of screenSize pixels. 0 when nothing is known.
    // alongAxes: an upright quad with u along x and v along y, whose sampler's level of
    // detail is known from each axis's own scale (else the quad may be turned any way).
    uint8_t Classify(glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 screenSize, bool alongAxes = false) const;
    // Whether an upright quad of that uv rectangle over screenSize pixels (either way
    // round) has at most one texel per pixel along both of its sides: its sampler reads
    // level 0 only. False when nothing is known.
    bool Magnified(glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 screenSize) const;
    // The same for a quad known to have u along the screen's x and v along its y: at most
    // a texel per pixel along each axis.
    bool MagnifiedAlong(glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 screenSize) const;

    // What the pixels of an upright quad read, as fractions from uvA to uvB along each
    // axis: the quad samples uvA at one corner and uvB at the opposite one, u along the
    // screen's x and v along its y, over screenSize pixels. Outside live every pixel reads
    // clear texels only (live empty: all of it); inside white, when there is one, plain
    // white texels only (the largest such box of whole blocks). Nothing known: all of the
    // quad is live, none of it white.
    struct Layout {
        glm::vec2 liveLo{0.0f}, liveHi{1.0f};
        bool white = false;
        glm::vec2 whiteLo{0.0f}, whiteHi{0.0f};
    };
    Layout Split(glm::vec2 uvA, glm::vec2 uvB, glm::vec2 screenSize) const;

private:
    Layout Compute(glm::vec2 uvA, glm::vec2 uvB, glm::vec2 screenSize) const;
    static float WorstRatio(glm::vec2 lo, glm::vec2 hi, glm::vec2 screenSize);
    static float AxisRatio(glm::vec2 lo, glm::vec2 hi, glm::vec2 screenSize);
    static bool Margins(float ratio, int& below, int& above);
    int m_width = 0, m_height = 0;
    int m_columns = 0, m_rows = 0;
    uint32_t m_version = 0;
    bool m_read = false;
    std::vector<uint8_t> m_blocks;
    // Split's answers, direct-mapped by their question (a steady interface asks the same).
    struct SplitEntry {
        glm::vec2 uvA{-1.0f}, uvB{-1.0f}, screenSize{-1.0f};
        Layout layout;
    };
    static constexpr size_t SPLIT_CACHE = 512;
    mutable std::vector<SplitEntry> m_splits;
};

} // namespace eng
