#include "engine/physics/MeshCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/ShapeDef.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshCollider)

void MeshCollider::SetMesh(const float* xyz, size_t vertexCount)
{
    m_points.clear();
    m_points.reserve(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        m_points.emplace_back(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    ShapeChanged();
}

void MeshCollider::Reflect(Fields& f)
{
    Collider::Reflect(f);
    f.Field("points", m_points);
    if (f.writes())
        ShapeChanged();
}

void MeshCollider::DescribeShape(ShapeDef& out) const
{
    out.kind = ShapeDef::Kind::ConvexHull;
    // Lends a pointer to the member, so it is valid only while this collider lives.
    out.points = &m_points;
}

} // namespace eng
