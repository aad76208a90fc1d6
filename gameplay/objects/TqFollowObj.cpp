/*
 * Copies position only, so rotation and scale stay the object's own; a missing target leaves it in
 * place.
 */
#include "gameplay/objects/TqFollowObj.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

void TqFollowObj::LateUpdate()
{
    if (m_followObj)
        transform().SetPosition(m_followObj->position());
}

void TqFollowObj::Reflect(eng::Fields& f) { f.Field("m_followObj", m_followObj); }

ENG_REGISTER_COMPONENT(TqFollowObj)
