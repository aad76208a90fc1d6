/*
 * Evaluates trees of signed distance shapes and rasterizes stacks of painted layers on the CPU.
 * RasterizeSprite takes the layers in order, asks ShapeNode::Distance how far each pixel is from
 * the edge, turns that into coverage and blends the premultiplied paint from SpriteLayer::ColorAt
 * into a float buffer, which becomes bytes once at the end. Distance moves the point into the
 * node's own frame, then calls a primitive helper or recurses into children. The primitive helpers
 * therefore expect a point that is already folded, centred and rotated, and return negative values
 * inside.
 */
#include "engine/ui/draw/SpriteShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

constexpr float PI = 3.14159265358979f;

float Dot2(glm::vec2 v) { return glm::dot(v, v); }

// half holds half extents. The quadrant of p picks one of the four radii, so each corner is
// rounded on its own.
float RoundBox(glm::vec2 p, glm::vec2 half, glm::vec4 r)
{
    // r: top-right, bottom-right, top-left, bottom-left.
    const glm::vec2 side = p.x > 0.0f ? glm::vec2(r.x, r.y) : glm::vec2(r.z, r.w);
    float k = p.y > 0.0f ? side.x : side.y;
    // A radius above the smaller half extent would overlap its neighbour: a 20 x 10 box asked for
    // radius 8 gets 5 and becomes a capsule.
    k = std::min(k, std::min(half.x, half.y));
    const glm::vec2 q = glm::abs(p) - half + k;
    // The first term is the negative depth inside, the second the length outside. With half (10,
    // 5) and k = 0, p = (13, 9) gives q = (3, 4) and distance 5.
    return std::min(std::max(q.x, q.y), 0.0f) + glm::length(glm::max(q, glm::vec2(0.0f))) - k;
}

float Ellipse(glm::vec2 p, glm::vec2 ab)
{
    // The floor keeps the divisions below finite when a half axis is zero.
    ab = glm::max(ab, glm::vec2(1e-3f));
    const float k0 = glm::length(p / ab);
    const float k1 = glm::length(p / (ab * ab));
    // At the centre both lengths vanish and the quotient has no value; the nearest edge is the
    // smaller half axis away.
    if (k1 <= 1e-6f)
        return -std::min(ab.x, ab.y);
    // An estimate that is exactly zero on the edge, where k0 is 1. With equal axes it reduces to
    // length minus radius.
    return k0 * (k0 - 1.0f) / k1;
}

float SegmentDist(glm::vec2 p, glm::vec2 a, glm::vec2 b)
{
    const glm::vec2 pa = p - a;
    const glm::vec2 ba = b - a;
    const float len2 = glm::dot(ba, ba);
    // h is the nearest point's share of the way from a to b. A zero-length segment uses h = 0 and
    // becomes the distance to a.
    const float h = len2 > 0.0f ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h);
}

// Keeps the squared distance to the nearest edge and flips the sign at each edge crossing, so the
// square root is taken once.
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v)
{
    const size_t n = v.size();
    // Fewer than three points enclose nothing, so every position reads as far outside.
    if (n < 3)
        return std::numeric_limits<float>::max();
    float d = Dot2(p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const glm::vec2 e = v[j] - v[i];
        const glm::vec2 w = p - v[i];
        const float t = std::clamp(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-12f), 0.0f, 1.0f);
        d = std::min(d, Dot2(w - e * t));
        const bool c0 = p.y >= v[i].y;
        const bool c1 = p.y < v[j].y;
        const bool c2 = e.x * w.y > e.y * w.x;
        // True when the edge crosses the horizontal line through p on one particular side, in
        // either direction, so the winding does not matter. The half-open tests on y count a
        // vertex shared by two edges once.
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2))
            s = -s;
    }
    return s * std::sqrt(d);
}

float Heart(glm::vec2 p, float height)
{
    // Unit heart: tip at y = 0, lobes reach y = 1.1, x within +-0.6.
    const float s = std::max(height, 1e-3f) / 1.1036f;
    // Scales to the unit heart and shifts by half its height, so the caller's origin is the middle
    // of the heart, not the tip. The result is scaled back on return.
    glm::vec2 q = p / s + glm::vec2(0.0f, 0.5518f);
    q.x = std::abs(q.x);
    float d = 0.0f;
    // Past this diagonal the lobe's circle is nearest. Otherwise the edge is the notch at (0, 1)
    // or the straight flank x = y, and the side of that flank gives the sign.
    if (q.y + q.x > 1.0f) {
        d = std::sqrt(Dot2(q - glm::vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
    } else {
        const float m = 0.5f * std::max(q.x + q.y, 0.0f);
        d = std::sqrt(std::min(Dot2(q - glm::vec2(0.0f, 1.0f)), Dot2(q - glm::vec2(m)))) * (q.x - q.y > 0.0f ? 1.0f : -1.0f);
    }
    return d * s;
}

float Arc(glm::vec2 p, float radius, float width, glm::vec2 angles)
{
    float a0 = angles.x;
    float a1 = angles.y;
    if (a1 < a0)
        std::swap(a0, a1);
    const float half = width * 0.5f;
    // A full turn has no ends, so it is a plain ring.
    if (a1 - a0 >= 360.0f)
        return std::abs(glm::length(p) - radius) - half;
    float a = std::atan2(p.y, p.x) * 180.0f / PI;
    // Brings the angle into [a0, a0 + 360). For a sweep of 300 to 400, a point at 20 degrees
    // becomes 380 and counts as inside the sweep.
    while (a < a0)
        a += 360.0f;
    while (a >= a0 + 360.0f)
        a -= 360.0f;
    if (a <= a1)
        return std::abs(glm::length(p) - radius) - half;
    const glm::vec2 e0 = radius * glm::vec2(std::cos(a0 * PI / 180.0f), std::sin(a0 * PI / 180.0f));
    const glm::vec2 e1 = radius * glm::vec2(std::cos(a1 * PI / 180.0f), std::sin(a1 * PI / 180.0f));
    // Beyond the sweep the nearer end point decides, which gives the stroke round caps.
    return std::min(glm::length(p - e0), glm::length(p - e1)) - half;
}

std::vector<glm::vec2> StarPoints(int count, float outer, float inner)
{
    std::vector<glm::vec2> pts;
    count = std::max(count, 2);
    for (int i = 0; i < count * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        // Starts on +y and alternates outer and inner points; with count 5 the step is 36 degrees.
        const float a = PI * 0.5f + PI * static_cast<float>(i) / static_cast<float>(count);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

float SmoothMin(float a, float b, float k)
{
    if (k <= 0.0f)
        return std::min(a, b);
    const float h = std::max(k - std::abs(a - b), 0.0f) / k;
    // The blend is deepest where a equals b, lowering the result by k / 4, and fades to a plain
    // minimum once they differ by k.
    return std::min(a, b) - h * h * k * 0.25f;
}

// Mirror image across the y axis, then copies turned about the origin (the first
// copy is the one centred on +y).
glm::vec2 Fold(glm::vec2 q, bool mirrorX, int polar)
{
    if (mirrorX)
        q.x = std::abs(q.x);
    if (polar > 1) {
        const float sector = 2.0f * PI / static_cast<float>(polar);
        float a = std::atan2(q.x, q.y); // from +y, clockwise
        // Turns the point into the sector around +y, so one evaluation stands for all copies. With
        // polar 4, a point at 100 degrees moves to 10.
        a -= sector * std::round(a / sector);
        const float len = glm::length(q);
        q = glm::vec2(len * std::sin(a), len * std::cos(a));
    }
    return q;
}

} // namespace

// p is in the parent's frame, and children receive the point in this node's frame, so transforms
// nest down the tree.
float ShapeNode::Distance(glm::vec2 p) const
{
    const bool group = kind == ShapeKind::Union || kind == ShapeKind::Subtract || kind == ShapeKind::Intersect;
    glm::vec2 q = p;
    if (!group)
        q = Fold(q, mirrorX, polar);
    q -= center;
    if (rotation != 0.0f) {
        // The point is turned the opposite way, which has the same effect as turning the shape.
        const float a = -rotation * PI / 180.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        q = glm::vec2(c * q.x - s * q.y, s * q.x + c * q.y);
    }
    if (group)
        q = Fold(q, mirrorX, polar);

    // Stays at the maximum for a segment with fewer than two points or a group without children,
    // so such a node covers nothing.
    float d = std::numeric_limits<float>::max();
    switch (kind) {
    case ShapeKind::Circle: d = glm::length(q) - radius; break;
    case ShapeKind::Ellipse: d = Ellipse(q, size); break;
    case ShapeKind::Box: d = RoundBox(q, size * 0.5f, corners); break;
    case ShapeKind::Ring: d = std::abs(glm::length(q) - radius) - width * 0.5f; break;
    case ShapeKind::Arc: d = Arc(q, radius, width, angles); break;
    case ShapeKind::Segment:
        if (points.size() >= 2) {
            d = SegmentDist(q, points[0], points[1]);
            for (size_t i = 2; i < points.size(); ++i)
                d = std::min(d, SegmentDist(q, points[i - 1], points[i]));
            d -= width * 0.5f;
        }
        break;
    case ShapeKind::Polygon: d = Polygon(q, points); break;
    case ShapeKind::Star: d = Polygon(q, points.empty() ? StarPoints(count, radius, innerRadius) : points); break;
    case ShapeKind::Heart: d = Heart(q, size.y); break;
    case ShapeKind::Union:
        // The maximum means no shape so far, so the next child's distance is taken unblended.
        for (const ShapeNode& c : children)
            d = d == std::numeric_limits<float>::max() ? c.Distance(q) : SmoothMin(d, c.Distance(q), smooth);
        break;
    case ShapeKind::Subtract:
        for (size_t i = 0; i < children.size(); ++i)
            d = i == 0 ? children[i].Distance(q) : std::max(d, -children[i].Distance(q));
        break;
    case ShapeKind::Intersect:
        for (size_t i = 0; i < children.size(); ++i)
            d = i == 0 ? children[i].Distance(q) : std::max(d, children[i].Distance(q));
        break;
    }
    // grow comes before outline, so the stroke is centred on the grown edge.
    d -= grow;
    if (outline > 0.0f)
        d = std::abs(d) - outline * 0.5f;
    return d;
}

glm::vec4 SpriteLayer::ColorAt(glm::vec2 p) const
{
    auto premul = [](glm::vec4 c) { return glm::vec4(glm::vec3(c) * c.a, c.a); };
    if (paint == PaintKind::Solid || stops.empty())
        return premul(stops.empty() ? color : stops.front().color);
    float t = 0.0f;
    if (paint == PaintKind::Linear) {
        const glm::vec2 axis = to - from;
        const float len2 = glm::dot(axis, axis);
        t = len2 > 0.0f ? glm::dot(p - from, axis) / len2 : 0.0f;
    } else {
        t = radius > 0.0f ? glm::length(p - from) / radius : 0.0f;
    }
    if (t <= stops.front().t)
        return premul(stops.front().color);
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].t) {
            const float span = stops[i].t - stops[i - 1].t;
            const float f = span > 0.0f ? (t - stops[i - 1].t) / span : 1.0f;
            // Mixing premultiplied colours keeps a transparent stop's rgb out of the ramp: halfway
            // from opaque red to transparent green is (0.5, 0, 0, 0.5).
            return glm::mix(premul(stops[i - 1].color), premul(stops[i].color), f);
        }
    }
    return premul(stops.back().color);
}

void RasterizeSprite(const SpriteDesc& sprite, std::vector<uint8_t>& rgba)
{
    const int w = std::max(sprite.size.x, 0);
    const int h = std::max(sprite.size.y, 0);
    std::vector<glm::vec4> acc(static_cast<size_t>(w) * static_cast<size_t>(h), glm::vec4(0.0f));
    const glm::vec2 half(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    // Distances change by at most one pixel per pixel, so one sample at a tile's centre
    // tells whether the whole tile is outside the shape or inside it.
    constexpr int TILE = 8;
    // Half a tile's diagonal, about 5.66 pixels: the farthest a tile's corner lies from its
    // centre.
    const float reach = static_cast<float>(TILE) * 0.5f * 1.41421356f;
    for (const SpriteLayer& layer : sprite.layers) {
        const float soft = std::max(layer.soft, 0.01f);
        for (int ty = 0; ty < h; ty += TILE) {
            for (int tx = 0; tx < w; tx += TILE) {
                bool whole = !layer.hasShape;
                if (layer.hasShape) {
                    const glm::vec2 mid = glm::vec2(static_cast<float>(tx + TILE / 2), static_cast<float>(ty + TILE / 2)) - half - layer.offset;
                    const float d = layer.shape.Distance(mid);
                    // With soft 1.5 a tile is skipped once its centre is about 6.41 pixels
                    // outside, and filled without per-pixel distances at the same depth inside.
                    if (d - reach >= soft * 0.5f)
                        continue;
                    whole = d + reach <= -soft * 0.5f;
                }
                for (int y = ty; y < std::min(ty + TILE, h); ++y) {
                    for (int x = tx; x < std::min(tx + TILE, w); ++x) {
                        // Samples the pixel's centre. Subtracting the offset moves the shape and
                        // its gradient together.
                        const glm::vec2 p = glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - half - layer.offset;
                        float cover = 1.0f;
                        if (!whole) {
                            // Coverage is one half on the edge; with soft 1.5 it reaches 0 at
                            // distance 0.75 and 1 at -0.75, smoothed by the cubic below.
                            const float t = std::clamp(0.5f - layer.shape.Distance(p) / soft, 0.0f, 1.0f);
                            cover = t * t * (3.0f - 2.0f * t);
                        }
                        if (cover <= 0.0f)
                            continue;
                        const glm::vec4 src = layer.ColorAt(p) * (cover * layer.opacity);
                        glm::vec4& dst = acc[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                        switch (layer.blend) {
                        case BlendMode::Over: dst = src + dst * (1.0f - src.a); break;
                        case BlendMode::Atop:
                            dst = glm::vec4(glm::vec3(src) * dst.a + glm::vec3(dst) * (1.0f - src.a), dst.a);
                            break;
                        case BlendMode::Erase: dst *= 1.0f - src.a; break;
                        }
                    }
                }
            }
        }
    }
    rgba.assign(acc.size() * 4, 0);
    for (size_t i = 0; i < acc.size(); ++i) {
        const float a = std::clamp(acc[i].a, 0.0f, 1.0f);
        // Colour is limited to alpha before rounding, so no byte exceeds the alpha byte and the
        // pixel stays valid premultiplied.
        for (int c = 0; c < 3; ++c)
            rgba[i * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(std::lround(std::clamp(acc[i][c], 0.0f, a) * 255.0f));
        rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
}

} // namespace eng
