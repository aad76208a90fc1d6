/*
 * Frees a constrained rigid body on request. Push lifts the constraints but applies no force, so
 * any motion has to come from elsewhere; without a body it does nothing.
 */
#include "gameplay/objects/TqBottleBridge.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

void TqBottleBridge::Push()
{
    if (m_rgBody)
        m_rgBody->SetConstraints(eng::RigidbodyConstraints::None);
}

void TqBottleBridge::Reflect(eng::Fields& f)
{
    f.Field("m_beginMarker", m_beginMarker);
    f.Field("m_endMarker", m_endMarker);
    f.Field("m_collider", m_collider);
    f.Field("m_rgBody", m_rgBody);
    f.Field("m_offset", m_offset);
}

ENG_REGISTER_COMPONENT(TqBottleBridge)
