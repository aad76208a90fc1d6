#pragma once
// Plane: the points p with dot(normal, p) + distance == 0; normal is unit length and
// points to the plane's positive side.
#include "engine/core/Ray.h"

#include <cmath>

namespace eng {

struct Plane {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    Plane() = default;
    Plane(const glm::vec3& inNormal, const glm::vec3& inPoint)
    {
        SetNormalAndPosition(inNormal, inPoint);
    }
    Plane(const glm::vec3& inNormal, float d)
    {
        const float len = glm::length(inNormal);
        normal = len > 0.0f ? inNormal / len : glm::vec3(0, 1, 0);
        distance = len > 0.0f ? d / len : 0.0f;
    }

    void SetNormalAndPosition(const glm::vec3& inNormal, const glm::vec3& inPoint)
    {
        const float len = glm::length(inNormal);
        normal = len > 0.0f ? inNormal / len : glm::vec3(0, 1, 0);
        distance = -glm::dot(normal, inPoint);
    }
    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const glm::vec3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    glm::vec3 ClosestPointOnPlane(const glm::vec3& p) const { return p - normal * GetDistanceToPoint(p); }

    // enter is the signed distance (world units) along the ray to the plane, 0 when the ray runs
    // parallel to it. True only when the plane lies ahead (enter > 0); a plane behind
    // the origin still gives its (negative) distance, which callers may use.
    bool Raycast(const Ray& ray, float& enter) const
    {
        const float len = glm::length(ray.direction);
        const float along = len > 0.0f ? glm::dot(ray.direction, normal) / len : 0.0f;
        const float towards = -glm::dot(ray.origin, normal) - distance;
        if (std::fabs(along) < 1e-6f) {
            enter = 0.0f;
            return false;
        }
        enter = towards / along;
        return enter > 0.0f;
    }
};

} // namespace eng
