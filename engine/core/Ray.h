#pragma once
// A half-line in world space: the query shape of ray casts (and of camera picking).
#include <glm/glm.hpp>

namespace eng {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // need not be normalised; queries normalise it

    Ray() = default;
    Ray(const glm::vec3& o, const glm::vec3& d) : origin(o), direction(d) {}
    glm::vec3 GetPoint(float distance) const { return origin + glm::normalize(direction) * distance; }
};

} // namespace eng
