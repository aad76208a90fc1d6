/*
 * Links a component to its GameObject and the World. Name, tag and transform are forwarded to the
 * owner, so they need an attached component, while enabling and coroutines go through the World,
 * which holds the routines.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::name() const { return m_gameObject->name(); }
const std::string& Component::tag() const { return m_gameObject->tag(); }
bool Component::CompareTag(std::string_view t) const { return m_gameObject->CompareTag(t); }

bool Component::isActiveAndEnabled() const
{
    return !m_dead && m_enabled && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled)
{
    // Setting the current value again returns here, so the World only hears of real changes.
    if (!m_isBehaviour || m_enabled == enabled)
        return;
    m_enabled = enabled;
    World::Get().OnEnabledChanged(*this);
}

const char* Component::TypeName() const
{
    // typeid on the dereferenced object gives the most derived type, not Component.
    const TypeInfo* info = TypeRegistry::Find(typeid(*this));
    return info ? info->name.c_str() : "Component";
}

Coroutine Component::StartCoroutine(Routine routine)
{
    // Only the object's active state counts here: a disabled component on an active object can
    // still start routines.
    if (m_dead || !m_gameObject || !m_gameObject->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" +
                     (m_gameObject ? m_gameObject->name() : std::string("?")) + "' is inactive!");
        return {};
    }
    return World::Get().routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(const Coroutine& routine)
{
    if (routine)
        World::Get().routines().Stop(routine.id);
}

void Component::StopAllCoroutines() { World::Get().routines().StopAll(this); }

} // namespace eng
