/*
 * Swings local z along a sine of global time, around the position taken in Awake.
 */
#include "gameplay/objects/TqMovTest.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>

void TqMovTest::Awake() { m_orgPos = transform().localPosition(); }

void TqMovTest::Update()
{
    // At 1 s the sine is 1 and z is +0.25; at 3 s it is -0.25.
    const float z = AMPLITUDE * std::sin(eng::Time::time * eng::PI * 0.5f);
    transform().SetLocalPosition(m_orgPos + glm::vec3(0.0f, 0.0f, z));
}

void TqMovTest::Reflect(eng::Fields& f) { f.Field("m_orgPos", m_orgPos); }

ENG_REGISTER_COMPONENT(TqMovTest)
