#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/ShapeDef.h"

namespace eng {

ENG_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::Reflect(Fields& f)
{
    Collider::Reflect(f);
    f.Field("center", m_center);
    f.Field("size", m_size);
    if (f.writes())
        ShapeChanged();
}

void BoxCollider::DescribeShape(ShapeDef& out) const
{
    out.kind = ShapeDef::Kind::Box;
    out.center = m_center;
    out.size = m_size;
}

} // namespace eng
