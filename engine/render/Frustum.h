#pragma once
// Frustum: the six planes of a view-projection (OpenGL clip depth -1..1), normals
// pointing inwards; used to cull renderers by their world bounds.
#include "engine/render/Bounds.h"
#include "engine/render/Plane.h"

#include <array>

namespace eng {

struct Frustum {
    enum Side { LEFT, RIGHT, BOTTOM, TOP, NEAR_SIDE, FAR_SIDE, COUNT };
    std::array<Plane, COUNT> planes{};

    static Frustum FromMatrix(const glm::mat4& viewProjection);

    bool Contains(const glm::vec3& point) const;
    // Conservative: false only when the box lies wholly outside one plane.
    bool Intersects(const Bounds& bounds) const;
};

} // namespace eng
