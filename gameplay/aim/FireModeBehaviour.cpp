/*
 * Turns the object about its local z axis from a timer that Update advances and restarts at CYCLE.
 * OnEnable resets both timer and rotation, so each enabling begins with a full rest.
 */
#include "gameplay/aim/FireModeBehaviour.h"

#include "motion/PzMath.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace {

// Euler angles come back in [0, 360); the wobble works on the signed angle.
float Signed(float degrees)
{
    // The result lies above -180 and up to 180: 350 becomes -10, while -180 becomes 180.
    float a = std::fmod(degrees, 360.0f);
    if (a > 180.0f)
        a -= 360.0f;
    else if (a <= -180.0f)
        a += 360.0f;
    return a;
}

} // namespace

void FireModeBehaviour::OnEnable()
{
    m_timer = 0.0f;
    transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void FireModeBehaviour::Update()
{
    const float dt = eng::Time::deltaTime;
    m_timer += dt;
    const float u = (m_timer - fff) * 0.5f;
    glm::vec3 e = transform().localEulerAngles();
    float z = Signed(e.z);
    if (u > 0.0f) {
        // Halving maps the 2 s wobble to 0..1. At 6 s v is 0.5, giving 0.5 * 15 * sin(6.25 pi),
        // about 5.3 degrees; at v = 1 the swing is zero.
        const float v = std::min(u, 1.0f);
        z = (1.0f - v) * AMPLITUDE * std::sin(v * Pz::Math::PI * SWINGS);
    } else {
        z += 0.15f * Pz::Math::StepToDesiredValue(z, 0.0f, dt * 180.0f);
    }
    e.z = z;
    transform().SetLocalEulerAngles(e);
    if (m_timer >= CYCLE)
        m_timer = 0.0f;
}

void FireModeBehaviour::Reflect(eng::Fields& f) { f.Field("m_timer", m_timer); }

ENG_REGISTER_COMPONENT(FireModeBehaviour)
