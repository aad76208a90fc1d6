/*
 * Multiplies the recorded scale by a timer-driven factor in LateUpdate and starts the optional
 * effect when the timer passes zero.
 */
#include "motion/PzScaleOnEnableIgnoreTimeScale.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "motion/CombineEffect.h"
#include "motion/PzMath.h"

ENG_REGISTER_COMPONENT(Pz::PzScaleOnEnableIgnoreTimeScale)

namespace Pz {

namespace {
constexpr float SMALLEST_POSITIVE = 1.4e-45f;
}

void PzScaleOnEnableIgnoreTimeScale::Reflect(eng::Fields& f)
{
    f.Field("m_scaleAmp", m_scaleAmp);
    f.Field("m_delayTimer", m_delayTimer);
    f.Field("m_effect", m_effect);
}

void PzScaleOnEnableIgnoreTimeScale::Awake() { m_orgScale = transform().localScale(); }

void PzScaleOnEnableIgnoreTimeScale::OnEnable()
{
    m_timer = -m_delayTimer;
    transform().SetLocalScale(glm::vec3(0.0f));
}

void PzScaleOnEnableIgnoreTimeScale::LateUpdate()
{
    const float f = Math::ScaleHandler2(true, 2.0f, m_timer, m_scaleAmp);
    transform().SetLocalScale(m_orgScale * f);
    const float before = m_timer;
    m_timer += eng::Time::fixedDeltaTime;
    // Comparing the timer before and after the step starts the effect once per enable. With a
    // delay of 0 the first LateUpdate already crosses zero; a negative delay starts the timer
    // above zero, so the effect is not played.
    if (before <= SMALLEST_POSITIVE && m_timer > SMALLEST_POSITIVE)
        if (CombineEffect* effect = m_effect.Get())
            effect->Play();
}

} // namespace Pz
