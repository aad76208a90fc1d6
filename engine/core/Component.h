#pragma once
// Component: a piece of behaviour or data attached to a GameObject, with the lifecycle
// hooks the engine calls in its documented frame order (see engine/core/README.md).
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>

namespace eng {

class GameObject;
class Transform;
class Fields;
class Collider;
struct Collision;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool enabled() const { return m_enabled; }
    // Only behaviours can be switched off; for other components this is a no-op.
    void SetEnabled(bool enabled);

    // The registered type name ("TqBottle"); set by the registry when created by name.
    virtual const char* TypeName() const;
    // Serialised fields by name: drives loading, Instantiate copies and debug dumps.
    virtual void Reflect(Fields&) {}

    // Lifecycle hooks, empty by default.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The per-frame hooks' defaults do nothing but mark the component, so that the World
    // leaves it out of that hook's pass from then on (most components have no such hook).
    virtual void FixedUpdate() { m_emptyHooks |= HOOK_FIXED_UPDATE; }
    virtual void Update() { m_emptyHooks |= HOOK_UPDATE; }
    virtual void LateUpdate() { m_emptyHooks |= HOOK_LATE_UPDATE; }
    virtual void OnOverlay() { m_emptyHooks |= HOOK_OVERLAY; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnValidate() {}

    // Routines run on behalf of this component; stopped when its object is
    // deactivated or destroyed. Logs and returns an empty handle when inactive.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    bool IsBehaviour() const { return m_isBehaviour; }

protected:
    Component() = default;
    bool m_isBehaviour = false;

private:
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false; // OnEnable ran and OnDisable has not yet
    bool m_dead = false;          // destroyed; memory freed at a safe point
    enum : uint8_t { HOOK_FIXED_UPDATE = 1, HOOK_UPDATE = 2, HOOK_LATE_UPDATE = 4, HOOK_OVERLAY = 8 };
    uint8_t m_emptyHooks = 0;     // per-frame hooks found to be the do-nothing defaults
    uint32_t m_orderGeneration = 0; // the world's order generation when it joined the order
};

// A component that can be switched on and off; the base of all scripted behaviour.
class Behaviour : public Component {
protected:
    Behaviour() { m_isBehaviour = true; }
};

} // namespace eng
