#include "engine/physics/AxialCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/ShapeDef.h"

namespace eng {

void AxialCollider::Reflect(Fields& f)
{
    Collider::Reflect(f);
    f.Field("center", m_center);
    f.Field("radius", m_radius);
    f.Field("height", m_height);
    f.Field("direction", m_direction);
    if (f.writes())
        ShapeChanged();
}

void AxialCollider::DescribeAxis(ShapeDef& out) const
{
    out.center = m_center;
    out.radius = m_radius;
    out.height = m_height;
    out.direction = m_direction;
}

} // namespace eng
