#pragma once
// Particle: one live particle, as the simulation stores it and as GetParticles /
// SetParticles exchange it. Positions and velocities are in the system's simulation
// space (its own local frame, or the world). The start values are what a caller
// writes; size and colour are recomputed from them every step (over-lifetime curves).
#include <glm/glm.hpp>

#include <cstdint>

namespace eng {

struct Particle {
    glm::vec3 m_position{0.0f};
    glm::vec3 m_velocity{0.0f};
    float m_remainingLifetime = 0.0f; // seconds; at or below 0 the particle dies on the next step
    float m_startLifetime = 0.0f;
    float m_startSize = 1.0f;
    float m_size = 1.0f;            // current: start size × size over lifetime
    glm::vec4 m_startColor{1.0f};   // linear r, g, b, a in [0, 1]
    glm::vec4 m_color{1.0f};        // current: start colour × colour over lifetime
    float m_rotation = 0.0f;        // degrees about the view axis (billboards)
    float m_angularVelocity = 0.0f; // degrees per second
    uint32_t m_randomSeed = 0;

    // 0 at birth, 1 at death.
    float NormalizedAge() const
    {
        return m_startLifetime > 0.0f ? glm::clamp(1.0f - m_remainingLifetime / m_startLifetime, 0.0f, 1.0f) : 1.0f;
    }
};

} // namespace eng
