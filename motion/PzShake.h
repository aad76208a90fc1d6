#pragma once
// PzShake: a squash-and-stretch pulse for its owner to apply to a scale: twice per
// 0.6 s period, fading out within a second of Shake. A plain object, stepped by its
// owner once a frame.
#include <glm/glm.hpp>

namespace Pz {

class PzShake {
public:
    static constexpr float SHAKE_MAGNITUBE = 0.5f;
    static constexpr float SHAKE_MAGNITUBE_LOSS = 0.5f; // magnitude lost per second
    static constexpr float SHAKE_PERIOD = 0.6f;

    float m_timer = 0.0f;
    float m_magnitube = 0.0f;
    float m_lvlFactor = 0.0f;
    glm::vec3 m_orgPos{0.0f};

    void Shake(float lvl);
    // The scale factors (1 + a, 1 - a, 1) for this frame; (1, 1, 1) once it has faded.
    glm::vec3 OnUpdate();
};

} // namespace Pz
