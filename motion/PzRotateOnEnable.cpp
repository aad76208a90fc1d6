/*
 * Enabling resets the object to edge-on and zero scale; Update then derives the angle from the
 * timer alone.
 */
#include "motion/PzRotateOnEnable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(Pz::PzRotateOnEnable)

namespace Pz {

namespace {
constexpr float FLIP_ANGLE = 90.0f;
constexpr float RATE = 2.5f; // 1 / 0.4 s
constexpr float SHOW_TIME = 0.01f;
} // namespace

void PzRotateOnEnable::Reflect(eng::Fields& f)
{
    f.Field("m_delayTimer", m_delayTimer);
    f.Field("m_speedFactor", m_speedFactor);
}

void PzRotateOnEnable::OnEnable()
{
    m_timer = -m_delayTimer;
    transform().SetLocalEulerAngles({FLIP_ANGLE, 0.0f, 0.0f});
    transform().SetLocalScale(glm::vec3(0.0f));
}

void PzRotateOnEnable::Update()
{
    // The timer is capped at 1, so the angle stops at 0; a timer of 0.5 gives 45 degrees.
    const float angle = m_timer < 0.0f ? FLIP_ANGLE : (1.0f - std::min(m_timer, 1.0f)) * FLIP_ANGLE;
    transform().SetLocalEulerAngles({angle, 0.0f, 0.0f});
    if (m_timer >= SHOW_TIME)
        transform().SetLocalScale(glm::vec3(1.0f));
    // Speed shortens the delay too: m_delayTimer 1 at speed 2 lasts 0.2 s.
    m_timer += eng::Time::deltaTime * m_speedFactor * RATE;
}

} // namespace Pz
