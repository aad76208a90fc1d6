#pragma once
// TqDiamond: one diamond flying from where a burst particle was to its parent, the
// camera's coin marker, shrinking as it arrives.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace eng {
class Transform;
}

class TqDiamond : public eng::Behaviour {
public:
    static constexpr float FLIGHT_TIME = 0.25f; // seconds at time factor 1

    eng::Ref<eng::Transform> m_target;
    float m_timeFactor = 1.0f;
    glm::vec3 m_orgPos{0.0f};
    glm::vec3 m_orgScale{1.0f};
    float m_timer = 0.0f;

    void SetTarget(eng::Transform* target, float speedFactor);
    // Advances the flight by one frame; true once it has arrived (or has no target).
    bool OnUpdate();

    void Reflect(eng::Fields& f) override;
};
