#pragma once
// The convex hull of a set of points in the object's local frame (mesh vertices, for
// example). Fewer than four points that span a volume give no shape: the collider
// then takes no part in contacts or queries.
#include "engine/physics/Collider.h"

#include <vector>

namespace eng {

class MeshCollider final : public Collider {
public:
    const std::vector<glm::vec3>& points() const { return m_points; }
    void SetPoints(std::vector<glm::vec3> points) { m_points = std::move(points); ShapeChanged(); }
    // Vertices of a mesh, three floats each (x, y, z).
    void SetMesh(const float* xyz, size_t vertexCount);
    void Reflect(Fields& f) override;

private:
    void DescribeShape(ShapeDef& out) const override;
    std::vector<glm::vec3> m_points;
};

} // namespace eng
