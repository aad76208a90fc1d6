#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace eng {

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent)
{
    World& world = World::Get();
    // A child joins its parent's scene, which may not be the active one.
    Scene* scene = parent ? parent->gameObject().scene() : world.activeScene();
    return world.NewObject(std::move(name), scene, parent);
}

bool GameObject::IsTemplate() const { return m_scene && m_scene->m_templates; }

Component* GameObject::Attach(std::unique_ptr<Component> component)
{
    Component* c = component.get();
    // The owner must be set before OnComponentAdded, since the component reaches its object
    // through this pointer.
    c->m_gameObject = this;
    m_components.push_back(std::move(component));
    World::Get().OnComponentAdded(*c);
    return c;
}

Component* GameObject::AddComponent(const TypeInfo& type)
{
    std::unique_ptr<Component> c = type.create();
    if (dynamic_cast<Transform*>(c.get())) {
        Log::Error("cannot add a second Transform to '" + Path() + "'");
        return nullptr;
    }
    return Attach(std::move(c));
}

void GameObject::SetActive(bool active)
{
    if (m_activeSelf == active)
        return;
    const bool was = m_activeInHierarchy;
    m_activeSelf = active;
    UpdateActiveInHierarchy();
    World& world = World::Get();
    // An object that comes on joins the update order where it belongs; one that goes off
    // is skipped by the passes where it stands. Neither rebuilds the order (a walk of every
    // live object); objects of a scene that is not live are in no order.
    if (!was && m_activeInHierarchy && world.IsLive(*this))
        world.OnActivated(*this);
    else
        world.MarkStructureChanged();
    if (!world.IsLive(*this))
        return;
    if (!was && m_activeInHierarchy)
        world.OnBecameActive(*this);
    else if (was && !m_activeInHierarchy)
        world.OnBecameInactive(*this);
}

void GameObject::UpdateActiveInHierarchy()
{
    const Transform* p = m_transform ? m_transform->parent() : nullptr;
    // Relies on the parent's cached value being current, so the recursion sets each object before
    // its children.
    m_activeInHierarchy = m_activeSelf && (!p || p->gameObject().m_activeInHierarchy);
    if (m_transform)
        for (Transform* child : m_transform->children())
            child->gameObject().UpdateActiveInHierarchy();
}

std::string GameObject::Path() const
{
    std::string path = m_name;
    for (const Transform* t = m_transform ? m_transform->parent() : nullptr; t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

void Destroy(Object* object)
{
    if (object)
        World::Get().DestroyLater(object);
}

void DestroyImmediate(Object* object)
{
    if (object)
        World::Get().DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object)
{
    if (!object)
        return;
    // The whole tree moves, because a child shares its root's scene.
    GameObject& root = object->transform().root()->gameObject();
    if (root.IsTemplate()) {
        Log::Warning("DontDestroyOnLoad ignored for template '" + root.name() + "'");
        return;
    }
    World::Get().MoveToScene(root, World::Get().persistentScene());
}

GameObject* FindGameObject(std::string_view nameOrPath)
{
    GameObject* found = nullptr;
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    World::Get().ForEachLiveObject([&](GameObject& go) {
        // The walk cannot be stopped early, so later objects are skipped and the first match in
        // order wins. Inactive objects are left out by the false argument.
        if (found)
            return;
        if (isPath ? go.Path() == nameOrPath : go.name() == nameOrPath)
            found = &go;
    }, false);
    return found;
}

GameObject* FindWithTag(std::string_view tag)
{
    GameObject* found = nullptr;
    World::Get().ForEachLiveObject([&](GameObject& go) {
        if (!found && go.CompareTag(tag))
            found = &go;
    }, false);
    return found;
}

void ForEachGameObject(const std::function<void(GameObject&)>& fn, bool includeInactive)
{
    World::Get().ForEachLiveObject(fn, includeInactive);
}

} // namespace eng
