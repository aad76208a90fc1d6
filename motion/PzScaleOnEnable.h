#pragma once
// PzScaleOnEnable: a scale pop every time the object is switched on: hidden (scale 0)
// while the delay runs, then a decaying wobble around the recorded scale that settles
// on it exactly after 1/3 s.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace Pz {

class PzScaleOnEnable : public eng::Behaviour {
public:
    float m_scaleAmp = 0.4f;
    float m_delayTimer = 0.0f; // seconds
    float m_timer = 0.0f;
    glm::vec3 m_orgScale{1.0f};

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    bool IsFnished() const { return m_timer >= 1.0f; }
};

} // namespace Pz
