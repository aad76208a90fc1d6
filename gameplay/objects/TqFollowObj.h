#pragma once
// TqFollowObj: copies the followed object's position after the animation update.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Transform;
}

class TqFollowObj : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> m_followObj;

    void LateUpdate() override;
    void Reflect(eng::Fields& f) override;
};
