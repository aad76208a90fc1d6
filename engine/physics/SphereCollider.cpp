#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/ShapeDef.h"

namespace eng {

ENG_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::Reflect(Fields& f)
{
    Collider::Reflect(f);
    f.Field("center", m_center);
    f.Field("radius", m_radius);
    if (f.writes())
        ShapeChanged();
}

void SphereCollider::DescribeShape(ShapeDef& out) const
{
    out.kind = ShapeDef::Kind::Sphere;
    out.center = m_center;
    out.radius = m_radius;
}

} // namespace eng
