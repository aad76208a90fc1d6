#pragma once
// Base of the colliders that run along one local axis (direction 0 x, 1 y, 2 z) with a
// radius and an end-to-end height: capsules and cylinders.
#include "engine/physics/Collider.h"

namespace eng {

class AxialCollider : public Collider {
public:
    const glm::vec3& center() const { return m_center; }
    float radius() const { return m_radius; }
    float height() const { return m_height; }
    int direction() const { return m_direction; }
    void SetCenter(const glm::vec3& c) { m_center = c; ShapeChanged(); }
    void SetRadius(float r) { m_radius = r; ShapeChanged(); }
    void SetHeight(float h) { m_height = h; ShapeChanged(); }
    void SetDirection(int axis) { m_direction = axis; ShapeChanged(); }
    void Reflect(Fields& f) override;

protected:
    // Fills everything but the shape's kind.
    void DescribeAxis(ShapeDef& out) const;

private:
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

} // namespace eng
