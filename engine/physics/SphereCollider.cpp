#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/ShapeSpec.h"

namespace eng {

ENG_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::Reflect(Fields& f)
{
    Collider::Reflect(f);
    f.Field("center", m_center);
    f.Field("radius", m_radius);
    ShapeChanged();
}

void SphereCollider::DescribeShape(ShapeSpec& out) const
{
    out.kind = ShapeSpec::Kind::Sphere;
    out.center = m_center;
    out.radius = m_radius;
}

} // namespace eng
