#pragma once
// A sphere; under non-uniform scale the largest axis scale sets the radius.
#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider final : public Collider {
public:
    const glm::vec3& center() const { return m_center; }
    float radius() const { return m_radius; }
    void SetCenter(const glm::vec3& c) { m_center = c; ShapeChanged(); }
    void SetRadius(float r) { m_radius = r; ShapeChanged(); }
    void Reflect(Fields& f) override;

private:
    void DescribeShape(ShapeDef& out) const override;
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
};

} // namespace eng
