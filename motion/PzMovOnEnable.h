#pragma once
// PzMovOnEnable: a slide-in every time the object is switched on, from its resting
// position plus m_offsetOut back to the resting position (recorded on the first enable
// only), with critically damped smoothing over m_speedFactor seconds. The delay runs
// at 2.5 timer units a second, so it lasts m_delayTimer / 2.5 s.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace Pz {

class PzMovOnEnable : public eng::Behaviour {
public:
    float m_delayTimer = 0.0f;
    float m_timer = 0.0f;
    float m_speedFactor = 1.0f; // the smoothing time, in seconds
    bool m_firstTime = true;
    glm::vec3 m_orgPos{0.0f};
    glm::vec3 m_offsetOut{0.0f};
    float m_factor = 0.0f;
    float m_factorVel = 0.0f;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    void Update() override;
};

} // namespace Pz
