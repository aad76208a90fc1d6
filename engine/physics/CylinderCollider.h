#pragma once
// A true cylinder along one local axis (direction 0 x, 1 y, 2 z): the shape of bottles,
// which other engines approximate with a mesh.
#include "engine/physics/AxialCollider.h"

namespace eng {

class CylinderCollider final : public AxialCollider {
private:
    void DescribeShape(ShapeDef& out) const override;
};

} // namespace eng
