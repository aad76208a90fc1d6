#pragma once
// An oriented box: size is the full edge lengths, center an offset in the object's frame.
#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider final : public Collider {
public:
    const glm::vec3& center() const { return m_center; }
    const glm::vec3& size() const { return m_size; }
    void SetCenter(const glm::vec3& c) { m_center = c; ShapeChanged(); }
    void SetSize(const glm::vec3& s) { m_size = s; ShapeChanged(); }
    void Reflect(Fields& f) override;

private:
    void DescribeShape(ShapeDef& out) const override;
    glm::vec3 m_center{0.0f};
    glm::vec3 m_size{1.0f};
};

} // namespace eng
