#pragma once
// TqBottleBehaviourShowOnOut: when the bottle moves out, its object is hidden and m_obj
// (a companion that takes its place) is shown.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}

class TqBottleBehaviourShowOnOut : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> m_obj;

    void Reflect(eng::Fields& f) override;
};
