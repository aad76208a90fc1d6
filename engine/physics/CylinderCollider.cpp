/*
 * Describes a cylinder by letting the axial base fill in the definition, then setting its kind.
 */
#include "engine/physics/CylinderCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/ShapeDef.h"

namespace eng {

ENG_REGISTER_COMPONENT(CylinderCollider)

void CylinderCollider::DescribeShape(ShapeDef& out) const
{
    DescribeAxis(out);
    out.kind = ShapeDef::Kind::Cylinder;
}

} // namespace eng
