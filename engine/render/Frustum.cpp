/*
 * Turns a view-projection matrix into six inward-facing planes and tests points and boxes against
 * them, leaving at the first plane that rejects.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace eng {
namespace {
// Scales the whole row by the normal's length, so plane distances come out in world units.
Plane FromRow(const glm::vec4& r)
{
    const glm::vec3 n(r);
    const float len = glm::length(n);
    Plane p;
    p.normal = len > 0.0f ? n / len : glm::vec3(0.0f);
    p.distance = len > 0.0f ? r.w / len : 0.0f;
    return p;
}
} // namespace

Frustum Frustum::FromMatrix(const glm::mat4& m)
{
    // Rows of the clip matrix (glm is column-major): -w <= x, y, z <= w inside.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    // Inside, -w <= x means (row3 + row0) · p >= 0, and x <= w means (row3 - row0) · p >= 0; y and
    // z follow suit.
    f.planes[LEFT] = FromRow(row3 + row0);
    f.planes[RIGHT] = FromRow(row3 - row0);
    f.planes[BOTTOM] = FromRow(row3 + row1);
    f.planes[TOP] = FromRow(row3 - row1);
    f.planes[NEAR_SIDE] = FromRow(row3 + row2);
    f.planes[FAR_SIDE] = FromRow(row3 - row2);
    return f;
}

bool Frustum::Contains(const glm::vec3& p) const
{
    for (const Plane& plane : planes)
        if (plane.GetDistanceToPoint(p) < 0.0f)
            return false;
    return true;
}

bool Frustum::Intersects(const Bounds& b) const
{
    for (const Plane& plane : planes) {
        // The box's half-width along the normal: normal (0.6, 0.8, 0) and extents (1, 2, 1) reach
        // 2.2.
        const float reach = glm::dot(glm::abs(plane.normal), b.extents());
        if (plane.GetDistanceToPoint(b.center()) < -reach)
            return false;
    }
    return true;
}

} // namespace eng
