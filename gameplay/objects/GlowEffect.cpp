/*
 * Pulses and turns an image by the engine clock. Each Update computes alpha, scale and angle
 * afresh from the time and the values Awake captured, so no error builds up over frames.
 */
#include "gameplay/objects/GlowEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

#include <cmath>

void GlowEffect::Awake()
{
    if (!m_image)
        m_image = GetComponent<eng::Image>();
    m_orgScale = m_image ? m_image->transform().localScale() : transform().localScale();
    if (m_image)
        m_glowCol = m_image->color();
}

void GlowEffect::Update()
{
    if (!m_image)
        return;
    const float t = eng::Time::time;
    const float pulse = std::sin(t * eng::PI);
    // At t = 0.5 the sine is 1, giving full alpha and scale; at t = 1.5 it is -1, giving alpha 0.6
    // and scale 0.8.
    m_glowCol.a = 0.8f + 0.2f * pulse;
    m_image->SetColor(m_glowCol);
    eng::Transform& tm = m_image->transform();
    tm.SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, -45.0f * t));
    tm.SetLocalScale(m_orgScale * (0.9f + 0.1f * pulse));
}

void GlowEffect::Reflect(eng::Fields& f)
{
    f.Field("m_image", m_image);
    f.Field("m_orgScale", m_orgScale);
    f.Field("m_glowCol", m_glowCol);
}

ENG_REGISTER_COMPONENT(GlowEffect)
