/*
 * Tests list membership by pointer identity and passes a push on to the linked bridge.
 */
#include "gameplay/objects/TqDependBottles.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleBridge.h"

bool TqDependBottles::Contains(const TqBottle* b) const
{
    // Turned away here because an empty reference in the list would otherwise match a null b.
    if (!b)
        return false;
    for (const auto& ref : m_list)
        if (ref.Get() == b)
            return true;
    return false;
}

void TqDependBottles::PushBridge(const glm::vec3& vel)
{
    if (!m_bridge || !m_bridge->m_rgBody)
        return;
    // The constraints go first, since a frozen axis would not respond to the impulse.
    m_bridge->m_rgBody->SetConstraints(eng::RigidbodyConstraints::None);
    m_bridge->m_rgBody->AddForce(vel, eng::ForceMode::Impulse);
}

void TqDependBottles::Reflect(eng::Fields& f)
{
    f.Field("m_list", m_list);
    f.Field("m_bridge", m_bridge);
}

ENG_REGISTER_COMPONENT(TqDependBottles)
