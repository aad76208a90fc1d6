/*
 * Starts a timed pulse and steps it, turning the remaining magnitude and a sine into scale
 * factors.
 */
#include "motion/PzShake.h"

#include "engine/core/Time.h"

#include <cmath>

namespace Pz {

void PzShake::Shake(float lvl)
{
    m_lvlFactor = lvl;
    m_timer = 0.0f;
    m_magnitube = SHAKE_MAGNITUBE;
}

glm::vec3 PzShake::OnUpdate()
{
    float m = m_magnitube;
    if (m <= 0.0f)
        return glm::vec3(1.0f);
    const float dt = eng::Time::deltaTime;
    m_timer += dt;
    m -= dt * SHAKE_MAGNITUBE_LOSS;
    m_magnitube = m;
    const float s = std::sin(m_timer * 2.0f * 3.14159265f / SHAKE_PERIOD);
    // The sine enters squared, hence two peaks per period. At 0.15 s with level 1, m is 0.425 and
    // s is 1, so a is 0.17.
    const float a = 0.2f * s * (2.0f * m * m_lvlFactor * s);
    return {1.0f + a, 1.0f - a, 1.0f};
}

} // namespace Pz
