#pragma once
// Bounds: an axis-aligned box by centre and extents (half the size). Meshes keep one in
// their own space; renderers carry it through the object's world matrix.
#include "engine/core/Ray.h"

namespace eng {

class Bounds {
public:
    Bounds() = default;
    Bounds(const glm::vec3& center, const glm::vec3& size) : m_center(center), m_extents(glm::abs(size) * 0.5f) {}
    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max);

    const glm::vec3& center() const { return m_center; }
    const glm::vec3& extents() const { return m_extents; }
    glm::vec3 size() const { return m_extents * 2.0f; }
    glm::vec3 min() const { return m_center - m_extents; }
    glm::vec3 max() const { return m_center + m_extents; }
    void SetCenter(const glm::vec3& c) { m_center = c; }
    void SetExtents(const glm::vec3& e) { m_extents = glm::abs(e); }
    void SetSize(const glm::vec3& s) { m_extents = glm::abs(s) * 0.5f; }
    void SetMinMax(const glm::vec3& min, const glm::vec3& max);

    // Grows to include the point or box (a default Bounds holds the origin, so start a
    // running box from the first point rather than from Bounds()).
    void Encapsulate(const glm::vec3& point);
    void Encapsulate(const Bounds& other);
    // Adds amount to the size on every axis (half of it on each side).
    void Expand(float amount) { Expand(glm::vec3(amount)); }
    void Expand(const glm::vec3& amount);

    // Faces count as inside.
    bool Contains(const glm::vec3& point) const;
    // Touching boxes intersect.
    bool Intersects(const Bounds& other) const;
    // Distance along the ray to the first point of the box (0 when the origin is inside).
    bool IntersectRay(const Ray& ray, float* distance = nullptr) const;
    glm::vec3 ClosestPoint(const glm::vec3& point) const;
    float SqrDistance(const glm::vec3& point) const;

    // The axis-aligned box around this box carried through m (rotation, scale and
    // translation), as renderers report their world bounds.
    Bounds Transformed(const glm::mat4& m) const;

    bool operator==(const Bounds& other) const = default;

private:
    glm::vec3 m_center{0.0f};
    glm::vec3 m_extents{0.0f};
};

} // namespace eng
