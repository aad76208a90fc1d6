/*
 * Implements an axis-aligned box kept as a centre and half sizes, with growing, overlap, ray,
 * distance and transform operations. Whatever builds a box from corners goes through SetMinMax,
 * which keeps the half sizes from going negative; Expand clamps them itself.
 */
#include "engine/render/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

Bounds Bounds::FromMinMax(const glm::vec3& min, const glm::vec3& max)
{
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

// Corners may come in any order, as they are sorted per axis: x from 2 to 0 gives centre 1 and
// half size 1.
void Bounds::SetMinMax(const glm::vec3& min, const glm::vec3& max)
{
    const glm::vec3 lo = glm::min(min, max);
    const glm::vec3 hi = glm::max(min, max);
    m_center = (lo + hi) * 0.5f;
    m_extents = (hi - lo) * 0.5f;
}

// Grows the box as it stands, so to enclose a set of points start with FromMinMax(first, first).
void Bounds::Encapsulate(const glm::vec3& point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::Encapsulate(const Bounds& other)
{
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

// amount is the growth of the full size: 2 adds 1 on each side. A negative amount shrinks the box
// to its centre at most.
void Bounds::Expand(const glm::vec3& amount) { m_extents = glm::max(m_extents + amount * 0.5f, glm::vec3(0.0f)); }

bool Bounds::Contains(const glm::vec3& p) const
{
    const glm::vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Boxes overlap when their centres are no further apart than the summed half sizes on each axis;
// touching faces count.
bool Bounds::Intersects(const Bounds& o) const
{
    const glm::vec3 d = glm::abs(m_center - o.m_center);
    const glm::vec3 r = m_extents + o.m_extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
}

bool Bounds::IntersectRay(const Ray& ray, float* distance) const
{
    // Slab test; an axis the ray runs parallel to only passes when the origin is
    // between that axis's faces.
    const float len = glm::length(ray.direction);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(len > 0.0f))
        return false;
    const glm::vec3 dir = ray.direction / len; // distances in world units
    // Starting at 0 refuses boxes behind the origin and gives distance 0 for an origin inside. For
    // a box from x = 2 to 4 and a ray from 0 along +x, the range ends as 2 to 4 and the distance
    // is 2.
    float tNear = 0.0f;
    float tFar = std::numeric_limits<float>::infinity();
    const glm::vec3 lo = min(), hi = max();
    for (int i = 0; i < 3; ++i) {
        const float o = ray.origin[i];
        const float d = dir[i];
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[i] || o > hi[i])
                return false;
            continue;
        }
        float t0 = (lo[i] - o) / d;
        float t1 = (hi[i] - o) / d;
        // A ray running in the negative direction meets the high face first.
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar)
            return false;
    }
    // Written only on a hit; after a miss the caller's value is unchanged.
    if (distance)
        *distance = tNear;
    return true;
}

glm::vec3 Bounds::ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min(), max()); }

float Bounds::SqrDistance(const glm::vec3& p) const
{
    const glm::vec3 d = p - ClosestPoint(p);
    return glm::dot(d, d);
}

Bounds Bounds::Transformed(const glm::mat4& m) const
{
    // The new extents are the old ones through the absolute linear part (Arvo).
    const glm::mat3 linear(m);
    Bounds out;
    out.m_center = glm::vec3(m * glm::vec4(m_center, 1.0f));
    // Absolute values keep the half sizes positive under rotation and mirroring. Half sizes (1, 1,
    // 0) turned 45 degrees about z become about (1.41, 1.41, 0), so the result encloses the turned
    // box and can be larger than it.
    for (int row = 0; row < 3; ++row) {
        float e = 0.0f;
        for (int col = 0; col < 3; ++col)
            e += std::fabs(linear[col][row]) * m_extents[col];
        out.m_extents[row] = e;
    }
    return out;
}

} // namespace eng
