/*
 * Sorts each entering object by a substring of its tag, caps before bodies, and detaches a match
 * from its parent; a tag holding both names counts as a cap, so m_hitCap cannot block it.
 */
#include "gameplay/objects/TqPBottleCollision.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

void TqPBottleCollision::OnTriggerEnter(eng::Collider& other)
{
    eng::GameObject& go = other.gameObject();
    const std::string& tag = go.tag();
    const bool cap = tag.find(CAP_TAG) != std::string::npos;
    const bool body = !cap && !m_hitCap && tag.find(BODY_TAG) != std::string::npos;
    if (cap || body)
        go.transform().SetParent(nullptr, true);
}

void TqPBottleCollision::Reflect(eng::Fields& f) { f.Field("m_hitCap", m_hitCap); }

ENG_REGISTER_COMPONENT(TqPBottleCollision)
