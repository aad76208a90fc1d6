#pragma once
// TqBottleBehaviourHideOnIn: m_obj is hidden when the bottle moves in.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}

class TqBottleBehaviourHideOnIn : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> m_obj;

    void Reflect(eng::Fields& f) override;
};
