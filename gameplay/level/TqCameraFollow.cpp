/*
 * Places the rig anew from the target each late frame and adds the offset that StepShake returns.
 * Because the position is never built on the previous one, shake offsets do not pile up and the
 * rig is back in place once the shake ends.
 */
#include "gameplay/level/TqCameraFollow.h"

#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void TqCameraFollow::Start()
{
    // StepShake wears both values down, so the configured ones are saved here for later shakes.
    strengthDefault = strength;
    shakeTimeDefault = shakeTime;
}

void TqCameraFollow::Shake() { StartShake(1.0f); }

void TqCameraFollow::SmallShake() { StartShake(0.25f); }

void TqCameraFollow::StartShake(float strengthFactor)
{
    // Always from the defaults, so a full shake during a small one restarts at full strength.
    isShaking = true;
    strength = strengthDefault * strengthFactor;
    shakeTime = shakeTimeDefault * strengthFactor;
}

glm::vec3 TqCameraFollow::StepShake(float dt)
{
    if (!isShaking)
        return glm::vec3(0.0f);
    if (shakeTime > 0.0f) {
        shakeTime -= dt;
        const glm::vec3 o(eng::Random::Range(-strength.x, strength.x), eng::Random::Range(-strength.y, strength.y),
                          eng::Random::Range(-strength.z, strength.z));
        // Applied per frame, not per second: at decay 0.8 the amplitude is about a tenth after ten
        // frames, whatever their length.
        strength *= decay;
        return o;
    }
    // Reached one step after the time runs out; that frame has no offset.
    isShaking = false;
    strength = strengthDefault;
    shakeTime = shakeTimeDefault;
    return glm::vec3(0.0f);
}

void TqCameraFollow::LateUpdate()
{
    const glm::vec3 o = StepShake(eng::Time::deltaTime);
    if (m_target)
        transform().SetPosition(m_target->position() - m_offset + o);
}

void TqCameraFollow::Reflect(eng::Fields& f)
{
    f.Field("m_target", m_target);
    f.Field("m_offset", m_offset);
    f.Field("strength", strength);
    f.Field("strengthDefault", strengthDefault);
    f.Field("decay", decay);
    f.Field("shakeTime", shakeTime);
    f.Field("shakeTimeDefault", shakeTimeDefault);
    f.Field("isShaking", isShaking);
    f.Field("m_orgPos", m_orgPos);
}

ENG_REGISTER_COMPONENT(TqCameraFollow)
