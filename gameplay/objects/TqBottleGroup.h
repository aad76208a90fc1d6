#pragma once
// TqBottleGroup: marks where the character stands for a group of bottles. No behaviour.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Transform;
}

class TqBottleGroup : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> m_playerPosMarker;

    void Reflect(eng::Fields& f) override;
};
