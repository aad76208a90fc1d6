/*
 * Moves a diamond in a straight line from its local start to its parent's origin, one step per
 * OnUpdate call after SetTarget has recorded the start pose.
 */
#include "gameplay/level/TqDiamond.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

void TqDiamond::SetTarget(eng::Transform* target, float speedFactor)
{
    m_target = target;
    m_timeFactor = speedFactor;
    m_orgPos = transform().localPosition();
    m_orgScale = transform().localScale();
    m_timer = 0.0f;
}

bool TqDiamond::OnUpdate()
{
    // The target only gates the flight; its position is not read.
    if (!m_target)
        return true;
    const float duration = m_timeFactor * FLIGHT_TIME;
    const float t = duration > 0.0f ? eng::Clamp01(m_timer / duration) : 1.0f;
    transform().SetLocalPosition((1.0f - t) * m_orgPos);
    // Full size until t passes 0.8, half at 0.9, then held at 0.4 from 0.92 on.
    if (t >= 0.8f)
        transform().SetLocalScale(std::clamp((1.0f - t) / 0.2f, 0.4f, 1.0f) * m_orgScale);
    if (t >= 0.99f)
        return true;
    m_timer += eng::Time::deltaTime;
    return false;
}

void TqDiamond::Reflect(eng::Fields& f)
{
    f.Field("m_target", m_target);
    f.Field("m_timeFactor", m_timeFactor);
    f.Field("m_orgPos", m_orgPos);
    f.Field("m_orgScale", m_orgScale);
    f.Field("m_timer", m_timer);
}

ENG_REGISTER_COMPONENT(TqDiamond)
