/*
 * Multiplies the recorded scale by a timer-driven factor each frame; the timer starts at minus the
 * delay.
 */
#include "motion/PzScaleOnEnable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "motion/PzMath.h"

ENG_REGISTER_COMPONENT(Pz::PzScaleOnEnable)

namespace Pz {

void PzScaleOnEnable::Reflect(eng::Fields& f)
{
    f.Field("m_scaleAmp", m_scaleAmp);
    f.Field("m_delayTimer", m_delayTimer);
}

// Has to be recorded before OnEnable sets the scale to zero, or zero would become the base size.
void PzScaleOnEnable::Awake() { m_orgScale = transform().localScale(); }

void PzScaleOnEnable::OnEnable()
{
    m_timer = -m_delayTimer;
    transform().SetLocalScale(glm::vec3(0.0f));
}

void PzScaleOnEnable::Update()
{
    const float f = Math::ScaleHandler2(true, 2.0f, m_timer, m_scaleAmp);
    transform().SetLocalScale(m_orgScale * f);
    m_timer += eng::Time::deltaTime;
}

} // namespace Pz
