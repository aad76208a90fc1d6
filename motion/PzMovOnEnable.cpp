/*
 * Each enable puts the object at its offset and restarts the delay; Update then eases m_factor
 * towards 1, which shrinks the offset.
 */
#include "motion/PzMovOnEnable.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <limits>

ENG_REGISTER_COMPONENT(Pz::PzMovOnEnable)

namespace Pz {

namespace {
constexpr float RATE = 2.5f;
}

void PzMovOnEnable::Reflect(eng::Fields& f)
{
    f.Field("m_delayTimer", m_delayTimer);
    f.Field("m_speedFactor", m_speedFactor);
    f.Field("m_firstTime", m_firstTime);
    f.Field("m_orgPos", m_orgPos);
    f.Field("m_offsetOut", m_offsetOut);
}

void PzMovOnEnable::OnEnable()
{
    // Later enables may find the object part-way through a slide, so recording again would shift
    // its resting place.
    if (m_firstTime) {
        m_firstTime = false;
        m_orgPos = transform().localPosition();
    }
    m_timer = -m_delayTimer;
    transform().SetLocalPosition(m_orgPos + m_offsetOut);
    m_factor = 0.0f;
}

void PzMovOnEnable::Update()
{
    const float dt = eng::Time::deltaTime;
    if (m_timer >= 0.0f)
        m_factor = eng::SmoothDamp(m_factor, 1.0f, m_factorVel, m_speedFactor, std::numeric_limits<float>::infinity(), dt);
    // With m_factor at 0.25, three quarters of the offset remain.
    transform().SetLocalPosition(m_orgPos + m_offsetOut * (1.0f - m_factor));
    m_timer += dt * RATE;
}

} // namespace Pz
