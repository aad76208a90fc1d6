#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace eng {

World& World::Get()
{
    static World world;
    return world;
}

World::World()
{
    // Creation order matters: CreateScene appends to m_sceneOrder, so the persistent scene gets
    // handle 1 and comes first in every dispatch.
    m_persistent = CreateScene("DontDestroyOnLoad");
    m_persistent->m_persistent = true;
    m_persistent->m_live = true;
    m_templates = CreateScene("Templates");
    m_templates->m_templates = true;
    // The template scene stays owned by m_scenes but leaves the order list, so dispatch,
    // ForEachLiveObject and loadedScenes() pass it by.
    m_sceneOrder.erase(std::remove(m_sceneOrder.begin(), m_sceneOrder.end(), m_templates), m_sceneOrder.end());
    m_activeScene = CreateScene("Untitled");
    m_activeScene->m_live = true;
}

Scene* World::CreateScene(std::string name)
{
    auto scene = std::make_unique<Scene>();
    scene->m_name = std::move(name);
    scene->m_handle = m_nextSceneHandle++;
    Scene* s = scene.get();
    m_scenes.push_back(std::move(scene));
    m_sceneOrder.push_back(s);
    return s;
}

// Liveness depends on the scene alone; whether the object itself is active is a separate test that
// callers add.
bool World::IsLive(const GameObject& go) const { return go.m_scene && go.m_scene->m_live; }

void World::ActivateScene(Scene* scene)
{
    if (!scene || scene->m_live)
        return;
    scene->m_live = true;
    MarkOrderDirty();
    std::vector<Handle> roots;
    for (GameObject* go : scene->m_roots)
        roots.push_back(go->GetHandle());
    for (Handle h : roots)
        if (auto* go = static_cast<GameObject*>(Object::Resolve(h)); go && go->activeInHierarchy())
            OnBecameActive(*go);
}

void World::UnloadScene(Scene* scene)
{
    if (!scene || scene == m_persistent || scene == m_templates)
        return;
    while (!scene->m_roots.empty())
        DestroyObjectTree(*scene->m_roots.back());
    m_sceneOrder.erase(std::remove(m_sceneOrder.begin(), m_sceneOrder.end(), scene), m_sceneOrder.end());
    if (m_activeScene == scene)
        m_activeScene = nullptr;
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [scene](const auto& s) { return s.get() == scene; });
    if (it != m_scenes.end())
        m_scenes.erase(it);
    MarkOrderDirty();
}

GameObject* World::NewObject(std::string name, Scene* scene, Transform* parent)
{
    if (!scene)
        scene = m_activeScene ? m_activeScene : m_persistent;
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->m_worldIndex = m_objects.size();
    m_objects.push_back(std::move(owned));
    go->m_scene = scene;
    auto transform = std::make_unique<Transform>();
    transform->m_gameObject = go;
    go->m_transform = transform.get();
    go->m_components.push_back(std::move(transform));
    if (parent) {
        go->m_transform->m_parent = parent;
        parent->m_children.push_back(go->m_transform);
    } else {
        scene->m_roots.push_back(go);
    }
    go->UpdateActiveInHierarchy();
    MarkStructureChanged(); // it has no component for the order yet
    return go;
}

void World::MoveToScene(GameObject& go, Scene* scene)
{
    if (!scene || go.m_scene == scene)
        return;
    const bool wasLive = IsLive(go);
    if (!go.transform().parent()) {
        auto& from = go.m_scene->m_roots;
        from.erase(std::remove(from.begin(), from.end(), &go), from.end());
        scene->m_roots.push_back(&go);
    }
    std::vector<Transform*> stack{&go.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().m_scene = scene;
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
    MarkOrderDirty();
    if (!go.transform().parent() && go.activeInHierarchy()) {
        if (!wasLive && scene->m_live)
            OnBecameActive(go);
        else if (wasLive && !scene->m_live)
            OnBecameInactive(go);
    }
}

void World::ReplaceTransform(GameObject& go, std::unique_ptr<Component> component)
{
    // Checked before anything is touched, so a wrong type leaves the object as it was.
    auto* fresh = dynamic_cast<Transform*>(component.get());
    if (!fresh) {
        Log::Error("ReplaceTransform on '" + go.Path() + "' needs a Transform type");
        return;
    }
    Transform* old = go.m_transform;
    fresh->m_gameObject = &go;
    fresh->m_localPosition = old->m_localPosition;
    fresh->m_localRotation = old->m_localRotation;
    fresh->m_localScale = old->m_localScale;
    fresh->m_parent = old->m_parent;
    fresh->m_children = std::move(old->m_children);
    for (Transform* child : fresh->m_children)
        child->m_parent = fresh;
    // Overwriting the slot keeps the sibling order: A, old, B becomes A, fresh, B. A root needs no
    // such step, as the scene lists GameObjects rather than Transforms.
    if (fresh->m_parent)
        std::replace(fresh->m_parent->m_children.begin(), fresh->m_parent->m_children.end(), old, fresh);
    go.m_transform = fresh;
    old->m_dead = true;
    old->ReleaseHandle();
    // The old Transform is parked rather than freed, so pointers to it still held this frame do
    // not dangle.
    m_deadComponents.push_back(std::move(go.m_components[0]));
    go.m_components[0] = std::move(component);
    fresh->MarkDirty();
}

// ---- lifecycle ----

void World::OnBecameActive(GameObject& go)
{
    if (!go.m_activeInHierarchy || !IsLive(go))
        return;
    for (size_t i = 0; i < go.m_components.size(); ++i) {
        Component* c = go.m_components[i].get();
        if (c->m_dead)
            continue;
        if (!c->m_awoken) {
            c->m_awoken = true;
            c->Awake();
        }
        if (!go.m_activeInHierarchy)
            return; // Awake switched its own object off
        if (!c->m_dead && c->m_enabled && !c->m_enabledCalled) {
            c->m_enabledCalled = true;
            c->OnEnable();
            if (!c->m_started)
                m_pendingStart.push_back(c->GetHandle());
        }
    }
    // Hooks may re-parent or destroy children: walk handles taken first, on the stack
    // for the usual handful (switching an object on allocates nothing).
    const std::vector<Transform*>& kids = go.transform().m_children;
    constexpr size_t INLINE = 16;
    Handle inlineHandles[INLINE];
    std::vector<Handle> more;
    const size_t count = kids.size();
    if (count > INLINE)
        more.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Handle h = kids[i]->gameObject().GetHandle();
        if (count > INLINE)
            more.push_back(h);
        else
            inlineHandles[i] = h;
    }
    for (size_t i = 0; i < count; ++i)
        if (auto* child = static_cast<GameObject*>(Object::Resolve(count > INLINE ? more[i] : inlineHandles[i])))
            OnBecameActive(*child);
}

void World::OnBecameInactive(GameObject& go) { DisableTree(go); }

void World::DisableTree(GameObject& go)
{
    // m_enabledCalled alone decides who gets OnDisable, so a second call, or a call on objects
    // that were never activated, runs no hook twice. Routines stop first, before OnDisable runs.
    for (size_t i = 0; i < go.m_components.size(); ++i) {
        Component* c = go.m_components[i].get();
        m_routines.StopAll(c);
        if (c->m_enabledCalled) {
            c->m_enabledCalled = false;
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < go.transform().m_children.size(); ++i)
        DisableTree(go.transform().m_children[i]->gameObject());
}

void World::OnComponentAdded(Component& c)
{
    GameObject& go = c.gameObject();
    MarkStructureChanged();
    if (!IsLive(go) || !go.m_activeInHierarchy)
        return; // in no order until the object comes on
    // The last of its object's components: after the others, before its children's.
    if (!m_orderDirty) {
        m_joining.assign(1, &c);
        if (const Component* next = nullptr; NextInOrder(go, true, next))
            JoinOrder(m_joining, next);
        else
            MarkOrderDirty();
    }
    c.m_awoken = true;
    c.Awake();
    if (!c.m_dead && c.m_enabled && go.m_activeInHierarchy && !c.m_enabledCalled) {
        c.m_enabledCalled = true;
        c.OnEnable();
        if (!c.m_started)
            m_pendingStart.push_back(c.GetHandle());
    }
}

void World::OnEnabledChanged(Component& c)
{
    GameObject& go = c.gameObject();
    // A component that has not awoken is left to OnBecameActive, which reads m_enabled itself.
    // Toggling inside Awake is also covered: disabling there finds m_enabledCalled still false, so
    // no OnDisable runs.
    if (!IsLive(go) || !go.m_activeInHierarchy || !c.m_awoken)
        return;
    if (c.m_enabled && !c.m_enabledCalled) {
        c.m_enabledCalled = true;
        c.OnEnable();
        if (!c.m_started)
            m_pendingStart.push_back(c.GetHandle());
    } else if (!c.m_enabled && c.m_enabledCalled) {
        c.m_enabledCalled = false;
        c.OnDisable();
    }
}

// ---- destruction ----

void World::DestroyLater(Object* object)
{
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->m_destroying)
            return;
        // Keeps the object from being queued twice and makes RunStartPass skip its components.
        go->m_destroying = true;
    } else if (dynamic_cast<Transform*>(object)) {
        Log::Error("a Transform cannot be destroyed on its own; destroy its GameObject");
        return;
    }
    m_destroyQueue.push_back(object->GetHandle());
}

void World::DestroyNow(Object* object)
{
    // Transform is tested before Component because it is one too, and slot 0 has to stay filled.
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyObjectTree(*go);
    else if (dynamic_cast<Transform*>(object))
        Log::Error("a Transform cannot be destroyed on its own; destroy its GameObject");
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponent(*c);
}

void World::CallOnDestroy(GameObject& go)
{
    for (size_t i = 0; i < go.m_components.size(); ++i) {
        Component* c = go.m_components[i].get();
        // OnDestroy goes only to components that had Awake, parents before children; clearing the
        // flag first prevents a second call.
        if (c->m_awoken && !c->m_dead) {
            c->m_awoken = false;
            c->OnDestroy();
        }
    }
    for (size_t i = 0; i < go.transform().m_children.size(); ++i)
        CallOnDestroy(go.transform().m_children[i]->gameObject());
}

void World::Release(GameObject& go)
{
    // No hooks run from here on, so plain iteration over the children is enough.
    for (Transform* child : go.transform().m_children)
        Release(child->gameObject());
    for (auto& c : go.m_components) {
        c->m_dead = true;
        c->ReleaseHandle();
    }
    go.ReleaseHandle();
    // Swap-remove from the owner list; the memory lives on until FlushDestroyed.
    const size_t index = go.m_worldIndex;
    std::unique_ptr<GameObject> owned = std::move(m_objects[index]);
    // With A, B, C, D and B released, D moves into slot 1 and its index becomes 1, leaving A, D,
    // C. When the released object is last, its slot is already null, and skipping this block
    // avoids dereferencing it.
    if (index + 1 != m_objects.size()) {
        m_objects[index] = std::move(m_objects.back());
        m_objects[index]->m_worldIndex = index;
    }
    m_objects.pop_back();
    m_deadObjects.push_back(std::move(owned));
}

void World::DestroyObjectTree(GameObject& go)
{
    if (go.GetHandle().generation == 0)
        return; // already gone
    const Handle h = go.GetHandle();
    DisableTree(go);
    if (!Object::Resolve(h))
        return;
    CallOnDestroy(go);
    if (!Object::Resolve(h))
        return;
    if (Transform* parent = go.transform().parent()) {
        auto& list = parent->m_children;
        list.erase(std::remove(list.begin(), list.end(), &go.transform()), list.end());
        go.transform().m_parent = nullptr;
    } else if (go.m_scene) {
        auto& list = go.m_scene->m_roots;
        list.erase(std::remove(list.begin(), list.end(), &go), list.end());
    }
    Release(go);
    MarkOrderDirty();
}

void World::DestroyComponent(Component& c)
{
    if (c.m_dead)
        return;
    m_routines.StopAll(&c);
    if (c.m_enabledCalled) {
        c.m_enabledCalled = false;
        c.OnDisable();
    }
    if (c.m_awoken) {
        c.m_awoken = false;
        c.OnDestroy();
    }
    c.m_dead = true;
    c.ReleaseHandle();
    auto& list = c.gameObject().m_components;
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        m_deadComponents.push_back(std::move(*it));
        list.erase(it);
    }
    MarkOrderDirty();
}

void World::FlushDestroyed()
{
    // OnDestroy may queue more objects, so the queue is swapped out and drained in rounds.
    // Anything left after 64 rounds waits for the next flush.
    for (int round = 0; round < 64 && !m_destroyQueue.empty(); ++round) {
        std::vector<Handle> queue;
        queue.swap(m_destroyQueue);
        for (Handle h : queue)
            if (Object* o = Object::Resolve(h))
                DestroyNow(o);
    }
    m_deadComponents.clear();
    m_deadObjects.clear();
}

// ---- dispatch ----

void World::AppendOrder(GameObject& go, std::vector<Component*>& out)
{
    if (!go.m_activeInHierarchy)
        return;
    for (size_t i = 1; i < go.m_components.size(); ++i) // [0] is the Transform
        out.push_back(go.m_components[i].get());
    for (Transform* child : go.transform().m_children)
        AppendOrder(child->gameObject(), out);
}

void World::RebuildOrder()
{
    m_order.clear();
    ++m_orderGeneration;
    for (Scene* s : m_sceneOrder)
        if (s->m_live)
            for (GameObject* go : s->m_roots)
                AppendOrder(*go, m_order);
    for (Component* c : m_order)
        c->m_orderGeneration = m_orderGeneration;
    m_orderDirty = false;
    m_passesStale = true;
}

template <class F> bool World::WalkSubtree(const GameObject& root, F&& visit) const
{
    std::vector<const GameObject*>& stack = m_searchStack;
    stack.assign(1, &root);
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        if (!visit(*go))
            return false;
        const auto& children = go->transform().m_children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    return true;
}

bool World::NextInOrder(const GameObject& root, bool withinRoot, const Component*& next) const
{
    // Walks forward in hierarchy order from the end of root's subtree, switched-off
    // objects included (their components may still be in the order), a few objects at most.
    int budget = 64;
    const auto search = [&](const GameObject& from) -> int { // 1 found, 0 none, -1 gave up
        int found = 0;
        WalkSubtree(from, [&](const GameObject& go) {
            if (--budget < 0) {
                found = -1;
                return false;
            }
            for (size_t i = 1; i < go.m_components.size(); ++i)
                if (InOrder(*go.m_components[i])) {
                    next = go.m_components[i].get();
                    found = 1;
                    return false;
                }
            return true;
        });
        return found;
    };
    next = nullptr;
    if (withinRoot)
        for (const Transform* child : root.transform().m_children)
            if (const int r = search(child->gameObject()); r != 0)
                return r > 0;
    const GameObject* node = &root;
    for (const Transform* parent = node->transform().parent(); parent; parent = node->transform().parent()) {
        const auto& siblings = parent->m_children;
        auto it = std::find(siblings.begin(), siblings.end(), &node->transform());
        for (++it; it < siblings.end(); ++it)
            if (const int r = search((*it)->gameObject()); r != 0)
                return r > 0;
        node = &parent->gameObject();
    }
    const auto& roots = node->m_scene->m_roots;
    for (auto it = std::find(roots.begin(), roots.end(), node) + 1; it < roots.end(); ++it)
        if (const int r = search(**it); r != 0)
            return r > 0;
    auto scene = std::find(m_sceneOrder.begin(), m_sceneOrder.end(), node->m_scene);
    for (++scene; scene < m_sceneOrder.end(); ++scene)
        if ((*scene)->m_live)
            for (const GameObject* go : (*scene)->m_roots)
                if (const int r = search(*go); r != 0)
                    return r > 0;
    return true;
}

void World::LeaveOrder(GameObject& root)
{
    if (m_orderDirty)
        return;
    // The subtree's components in the order, switched-off ones included, are one run of
    // it: they are in hierarchy order, and nothing outside the subtree lies between them.
    m_joining.clear();
    WalkSubtree(root, [this](const GameObject& go) {
        for (size_t i = 1; i < go.m_components.size(); ++i)
            if (InOrder(*go.m_components[i]))
                m_joining.push_back(go.m_components[i].get());
        return true;
    });
    if (m_joining.empty())
        return;
    const auto first = std::find(m_order.begin(), m_order.end(), m_joining.front());
    if (static_cast<size_t>(m_order.end() - first) < m_joining.size() ||
        !std::equal(m_joining.begin(), m_joining.end(), first)) {
        MarkOrderDirty();
        return;
    }
    m_order.erase(first, first + static_cast<std::ptrdiff_t>(m_joining.size()));
    for (Component* c : m_joining)
        c->m_orderGeneration = 0;
    m_passesStale = true;
}

void World::OnActivated(GameObject& root)
{
    MarkStructureChanged();
    if (m_orderDirty)
        return; // rebuilt before the next pass anyway
    m_joining.clear();
    AppendOrder(root, m_joining);
    const auto in = [this](const Component* c) { return InOrder(*c); };
    if (std::all_of(m_joining.begin(), m_joining.end(), in))
        return; // back on since the order was made: it never left it
    const Component* next = nullptr;
    if (std::none_of(m_joining.begin(), m_joining.end(), in) && NextInOrder(root, false, next))
        JoinOrder(m_joining, next);
    else
        MarkOrderDirty();
}

void World::JoinOrder(const std::vector<Component*>& joining, const Component* next)
{
    const auto at = next ? std::find(m_order.begin(), m_order.end(), next) : m_order.end();
    if (next && at == m_order.end()) {
        MarkOrderDirty();
        return;
    }
    for (Component* c : joining)
        c->m_orderGeneration = m_orderGeneration;
    m_order.insert(at, joining.begin(), joining.end());
    m_passesStale = true;
}

void World::RebuildPasses()
{
    m_fixedUpdatePass.clear();
    m_updatePass.clear();
    m_lateUpdatePass.clear();
    m_overlayPass.clear();
    for (Component* c : m_order) {
        const uint8_t empty = c->m_emptyHooks;
        if (!(empty & Component::HOOK_FIXED_UPDATE))
            m_fixedUpdatePass.push_back(c);
        if (!(empty & Component::HOOK_UPDATE))
            m_updatePass.push_back(c);
        if (!(empty & Component::HOOK_LATE_UPDATE))
            m_lateUpdatePass.push_back(c);
        if (!(empty & Component::HOOK_OVERLAY))
            m_overlayPass.push_back(c);
    }
    m_passesStale = false;
}

template <class F> void World::Dispatch(std::vector<Component*>& pass, uint8_t hook, F&& f)
{
    if (m_orderDirty)
        RebuildOrder();
    if (m_passesStale)
        RebuildPasses();
    // Components added during the pass wait for the next one: the list is a snapshot,
    // and destroyed ones stay in memory (flagged dead) until the end of the frame.
    const size_t n = pass.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = pass[i];
        if (!c->m_dead && c->m_started && c->m_enabled && c->m_gameObject->m_activeInHierarchy) {
            f(*c);
            if (c->m_emptyHooks & hook)
                m_passesStale = true; // the default ran: not called in this pass again
        }
    }
}

void World::RunStartPass()
{
    for (int round = 0; round < 16 && !m_pendingStart.empty(); ++round) {
        // Starts queued by these Start calls wait in the other buffer for the next round;
        // both buffers are kept, so starting components allocates nothing once grown.
        std::vector<Handle> pending;
        pending.swap(m_pendingStart);
        m_pendingStart.swap(m_starting); // the spare (empty) buffer takes new starts
        for (Handle h : pending) {
            auto* c = static_cast<Component*>(Object::Resolve(h));
            // An object destroyed before its first frame never starts.
            if (c && !c->m_started && c->m_awoken && c->isActiveAndEnabled() && !c->gameObject().m_destroying) {
                c->m_started = true;
                c->Start();
            }
        }
        pending.clear();
        m_starting.swap(pending); // this round's buffer is the next spare
    }
}

void World::FixedUpdate() { Dispatch(m_fixedUpdatePass, Component::HOOK_FIXED_UPDATE, [](Component& c) { c.FixedUpdate(); }); }
void World::Update() { Dispatch(m_updatePass, Component::HOOK_UPDATE, [](Component& c) { c.Update(); }); }
void World::LateUpdate() { Dispatch(m_lateUpdatePass, Component::HOOK_LATE_UPDATE, [](Component& c) { c.LateUpdate(); }); }
void World::Overlay() { Dispatch(m_overlayPass, Component::HOOK_OVERLAY, [](Component& c) { c.OnOverlay(); }); }

void World::ApplicationPause(bool paused)
{
    if (m_orderDirty)
        RebuildOrder();
    // Works on a copy, so a callback that causes a rebuild cannot disturb the loop. Components
    // still waiting for Start are told as well, since only m_awoken is required.
    const std::vector<Component*> order = m_order;
    for (Component* c : order)
        if (!c->m_dead && c->m_awoken && c->isActiveAndEnabled())
            c->OnApplicationPause(paused);
}

void World::ForEachLiveObject(const std::function<void(GameObject&)>& fn, bool includeInactive)
{
    // The outermost walk uses the world's own stack (a per-frame walk allocates nothing);
    // a walk started from inside fn gets its own.
    std::vector<GameObject*> stack;
    const bool outermost = !m_walking;
    if (outermost)
        stack.swap(m_walkStack);
    m_walking = true;
    for (Scene* s : m_sceneOrder) {
        if (!s->m_live)
            continue;
        for (auto it = s->m_roots.rbegin(); it != s->m_roots.rend(); ++it)
            stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* go = stack.back();
            stack.pop_back();
            if (!includeInactive && !go->m_activeInHierarchy)
                continue;
            fn(*go);
            const auto& kids = go->transform().m_children;
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.push_back(&(*it)->gameObject());
        }
    }
    if (outermost) {
        m_walking = false;
        stack.swap(m_walkStack);
    }
}

void World::Reset()
{
    m_routines.Clear();
    for (Scene* s : std::vector<Scene*>(m_sceneOrder)) {
        while (!s->m_roots.empty())
            DestroyObjectTree(*s->m_roots.back());
    }
    while (!m_templates->m_roots.empty())
        DestroyObjectTree(*m_templates->m_roots.back());
    m_destroyQueue.clear();
    m_pendingStart.clear();
    m_deadComponents.clear();
    m_deadObjects.clear();
    for (Scene* s : std::vector<Scene*>(m_sceneOrder))
        if (s != m_persistent)
            UnloadScene(s);
    m_activeScene = CreateScene("Untitled");
    m_activeScene->m_live = true;
    m_order.clear();
    ++m_orderGeneration;
    for (auto* pass : {&m_fixedUpdatePass, &m_updatePass, &m_lateUpdatePass, &m_overlayPass})
        pass->clear();
    MarkOrderDirty();
}

} // namespace eng
