/*
 * Describes a capsule by adding its kind to the axis fields filled by the base.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/ShapeDef.h"

namespace eng {

ENG_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::DescribeShape(ShapeDef& out) const
{
    DescribeAxis(out);
    out.kind = ShapeDef::Kind::Capsule;
}

} // namespace eng
