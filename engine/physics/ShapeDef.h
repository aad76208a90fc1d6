#pragma once
// Internal: a collider's shape as plain numbers in the collider object's local frame,
// before the transform's scale. The physics world turns it into a Bullet shape.
#include <glm/glm.hpp>

#include <vector>

namespace eng {

struct ShapeDef {
    enum class Kind { Box, Sphere, Capsule, Cylinder, ConvexHull };
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // box: full edge lengths
    float radius = 0.5f;   // sphere, capsule, cylinder
    float height = 2.0f;   // capsule (end to end), cylinder
    int direction = 1;     // capsule and cylinder axis: 0 x, 1 y, 2 z
    const std::vector<glm::vec3>* points = nullptr; // convex hull
};

} // namespace eng
