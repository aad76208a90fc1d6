#pragma once
// GameObject: a named node of a scene with a Transform and a list of components.
// Objects are owned by the World; create them with GameObject::Create or Instantiate,
// and remove them with Destroy (end of frame) or DestroyImmediate.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Scene;
struct TypeInfo;

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new active object at the end of the parent's children, or at the root of the
    // active scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Activating runs Awake (the first time) and OnEnable below this object; deactivating
    // runs OnDisable and stops the routines of its components.
    void SetActive(bool active);

    Transform& transform() const { return *m_transform; }
    Scene* scene() const { return m_scene; }
    // Part of a loaded template (prefab) rather than of a scene: never updated.
    bool IsTemplate() const;
    // Destroy has been called; the object goes at the end of the frame.
    bool IsDestroying() const { return m_destroying; }

    template <class T> T* AddComponent() { return static_cast<T*>(Attach(std::make_unique<T>())); }
    Component* AddComponent(const TypeInfo& type);

    template <class T> T* GetComponent() const
    {
        for (const auto& c : m_components)
            if (auto* t = As<T>(c.get()); t && !c->m_dead)
                return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const
    {
        for (const auto& c : m_components)
            if (auto* t = As<T>(c.get()); t && !c->m_dead)
                out.push_back(t);
    }
    // Depth first in child order, this object first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Path from the scene root ("Root/Child"), for messages.
    std::string Path() const;

private:
    friend class World;
    friend class Component;
    friend class Transform;
    explicit GameObject(std::string name);
    // The component as a T, or null. A final class has no subclasses, so one comparison
    // of the exact type answers; dynamic_cast would walk the class chain (the lookups by
    // type run every frame in many places).
    template <class T> static T* As(Component* c)
    {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    Component* Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy();

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroying = false;
    Scene* m_scene = nullptr;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    size_t m_worldIndex = 0; // position in the World's owner list
};

// Destroys at the end of the frame (a GameObject with its children, or one component).
void Destroy(Object* object);
// Destroys now: hooks run at once and Refs read as none at once.
void DestroyImmediate(Object* object);
// Moves a root object (or the root of its tree) into the scene that survives loads.
void DontDestroyOnLoad(GameObject* object);
// A deep copy of original and its children, with references inside the copy remapped
// to the copy; active in a scene even when the original is a template.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
template <class T> T* Instantiate(const T& originalComponent, Transform* parent = nullptr)
{
    GameObject* copy = Instantiate(originalComponent.gameObject(), parent);
    return copy ? copy->template GetComponent<T>() : nullptr;
}

// Scene-wide lookups in hierarchy order (templates excluded).
GameObject* FindGameObject(std::string_view nameOrPath);
GameObject* FindWithTag(std::string_view tag);
void ForEachGameObject(const std::function<void(GameObject&)>& fn, bool includeInactive);
template <class T> T* FindObjectOfType(bool includeInactive = false)
{
    T* found = nullptr;
    ForEachGameObject([&](GameObject& go) {
        if (!found)
            found = go.GetComponent<T>();
    }, includeInactive);
    return found;
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false)
{
    std::vector<T*> out;
    ForEachGameObject([&](GameObject& go) { go.GetComponents(out); }, includeInactive);
    return out;
}

// ---- template definitions ----

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !m_activeInHierarchy)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (Transform* child : m_transform->children())
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !m_activeInHierarchy)
        return;
    GetComponents(out);
    for (Transform* child : m_transform->children())
        child->gameObject().GetComponentsInChildren(out, includeInactive);
}

template <class T> T* GameObject::GetComponentInParent() const
{
    for (Transform* t = m_transform; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>())
            return c;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return m_gameObject->GetComponentInParent<T>(); }

// Switches a referenced object on or off; an empty reference (a missing scene object) is
// left alone.
inline void SetActive(const Ref<GameObject>& go, bool active)
{
    if (GameObject* g = go.Get())
        g->SetActive(active);
}

} // namespace eng
