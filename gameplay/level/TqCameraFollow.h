#pragma once
// TqCameraFollow: keeps the camera rig's root at a fixed offset from the level's player
// marker and adds a decaying random shake on hits. A new shake always restarts from the
// default strength and time.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace eng {
class Transform;
}

class TqCameraFollow : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> m_target;
    glm::vec3 m_offset{0.0f};
    glm::vec3 strength{0.0f};        // shake amplitude per axis
    glm::vec3 strengthDefault{0.0f}; // taken from strength on the first frame
    float decay = 0.8f;              // strength factor per frame while shaking
    float shakeTime = 1.0f;          // seconds
    float shakeTimeDefault = 1.0f;   // taken from shakeTime on the first frame
    bool isShaking = false;
    glm::vec3 m_orgPos{0.0f}; // not used

    // Full shake, a quarter shake, and a shake scaled by strengthFactor (strength and
    // time alike).
    void Shake();
    void SmallShake();
    void StartShake(float strengthFactor);

    // One late-frame step: advances the shake by dt and returns this frame's offset.
    glm::vec3 StepShake(float dt);

    void Start() override;
    void LateUpdate() override;
    void Reflect(eng::Fields& f) override;
};
