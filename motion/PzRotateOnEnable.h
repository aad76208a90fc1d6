#pragma once
// PzRotateOnEnable: a flip-in every time the object is switched on: it waits hidden for
// the delay, then turns from 90 degrees about x to upright in 0.4 s at speed 1.
#include "engine/core/Component.h"

namespace Pz {

class PzRotateOnEnable : public eng::Behaviour {
public:
    float m_delayTimer = 0.0f;
    float m_timer = 0.0f;
    float m_speedFactor = 1.0f;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    void Update() override;
};

} // namespace Pz
