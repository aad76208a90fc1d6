/*
 * Holds handles of registered particle systems and advances the active ones once per Animate call.
 * Handles that no longer resolve are squeezed out in the same pass.
 */
#include "engine/fx/FxSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"

#include <algorithm>

namespace eng {

FxSystem& FxSystem::Get()
{
    // The inner lambda runs once, so the instance is registered with the engine a single time.
    static FxSystem* system = [] {
        static FxSystem instance;
        Engine::AddSystem(&instance);
        return &instance;
    }();
    return *system;
}

void FxSystem::Add(ParticleSystem& system)
{
    const Handle h = system.GetHandle();
    if (std::find(m_systems.begin(), m_systems.end(), h) == m_systems.end())
        m_systems.push_back(h);
}

void FxSystem::Remove(ParticleSystem& system)
{
    const Handle h = system.GetHandle();
    if (m_stepping) // removed while stepping: leave a hole that the step drops
        std::replace(m_systems.begin(), m_systems.end(), h, Handle{});
    else
        m_systems.erase(std::remove(m_systems.begin(), m_systems.end(), h), m_systems.end());
}

void FxSystem::Animate()
{
    m_stepping = true;
    const float scaled = Time::deltaTime;
    // Capped so a long stall does not become one huge step.
    const float unscaled = std::min(Time::unscaledDeltaTime, Time::MAX_DELTA);
    size_t keep = 0;
    for (size_t i = 0; i < m_systems.size(); ++i) {
        auto* ps = dynamic_cast<ParticleSystem*>(Object::Resolve(m_systems[i]));
        if (!ps)
            continue;
        // Compacts in place: A, hole, C becomes A, C with keep at 2. Indexing and rereading the
        // size let a system added during Advance be stepped in this pass.
        m_systems[keep++] = m_systems[i];
        if (ps->isActiveAndEnabled())
            ps->Advance(ps->m_main.m_useUnscaledTime ? unscaled : scaled);
    }
    m_systems.resize(keep);
    m_stepping = false;
}

} // namespace eng
