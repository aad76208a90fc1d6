#pragma once
// A capsule along one local axis (direction 0 x, 1 y, 2 z); height runs end to end,
// caps included, so a height below twice the radius gives a sphere.
#include "engine/physics/AxialCollider.h"

namespace eng {

class CapsuleCollider final : public AxialCollider {
private:
    void DescribeShape(ShapeDef& out) const override;
};

} // namespace eng
