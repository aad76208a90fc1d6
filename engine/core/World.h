#pragma once
// World: owns every object and scene, runs the lifecycle hooks and the per-phase
// dispatch in hierarchy order, defers destruction to the end of the frame and steps
// routines. One instance per process (World::Get()); Reset() clears it for tests.
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class RoutineScheduler {
public:
    Coroutine Start(Component* owner, Routine routine);
    void Stop(uint64_t id);
    void StopAll(const Component* owner);
    // After Update: NextFrame, WaitForSeconds(Realtime), WaitUntil, WaitWhile.
    void ResumeAfterUpdate();
    // After rendering: WaitForEndOfFrame.
    void ResumeEndOfFrame();
    size_t Count() const;
    void Clear();

private:
    struct Entry {
        uint64_t id = 0;
        const Component* owner = nullptr;
        Routine::Handle handle;
        bool executing = false;
        bool stopped = false;
    };
    bool Ready(const Routine::promise_type& leaf, bool endOfFrame) const;
    void ResumeReady(bool endOfFrame);
    void Resume(size_t index);
    void Compact();

    std::vector<Entry> m_entries;
    uint64_t m_nextId = 1;
    bool m_needsCompact = false;
};

class World {
public:
    static World& Get();

    // Scenes. The persistent scene holds DontDestroyOnLoad objects; the template scene
    // holds loaded templates and is never updated.
    Scene* CreateScene(std::string name);
    Scene* activeScene() const { return m_activeScene; }
    void SetActiveScene(Scene* scene) { m_activeScene = scene; }
    Scene* persistentScene() const { return m_persistent; }
    Scene* templateScene() const { return m_templates; }
    const std::vector<Scene*>& loadedScenes() const { return m_sceneOrder; }
    // Makes a scene's objects live: Awake and OnEnable in hierarchy order.
    void ActivateScene(Scene* scene);
    // Destroys a scene and all its objects now (OnDisable, OnDestroy).
    void UnloadScene(Scene* scene);

    GameObject* NewObject(std::string name, Scene* scene, Transform* parent);
    void DestroyLater(Object* object);
    void DestroyNow(Object* object);
    void MoveToScene(GameObject& root, Scene* scene);
    // Swaps an object's Transform for a subclass (RectTransform), keeping pose and hierarchy.
    void ReplaceTransform(GameObject& go, std::unique_ptr<Component> transform);

    // Per-phase dispatch to live, enabled, started components in hierarchy order.
    void RunStartPass();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void Overlay();
    void ApplicationPause(bool paused);
    // End of frame: deferred destruction, then memory of destroyed objects is freed.
    void FlushDestroyed();

    RoutineScheduler& routines() { return m_routines; }
    void ForEachLiveObject(const std::function<void(GameObject&)>& fn, bool includeInactive);
    size_t objectCount() const { return m_objects.size(); }

    // Destroys everything (tests, shutdown).
    void Reset();

    // Lifecycle entry points used by GameObject and Component.
    void OnBecameActive(GameObject& root);
    void OnBecameInactive(GameObject& root);
    void OnComponentAdded(Component& c);
    void OnEnabledChanged(Component& c);
    void MarkOrderDirty()
    {
        m_orderDirty = true;
        ++m_structureVersion;
    }
    // The hierarchy changed and the update order may stay as it is (objects went off: the
    // passes skip them where they stand; a new object has no components in it yet): only
    // the hierarchy caches have to look again.
    void MarkStructureChanged() { ++m_structureVersion; }
    // An object of a live scene came on: its components join the update order where the
    // hierarchy puts them, or the order is rebuilt when that place is not found quickly.
    void OnActivated(GameObject& root);
    // An object is about to move in the hierarchy: its components leave the update order
    // (OnActivated puts them back where it lands), or the order is to be rebuilt.
    void LeaveOrder(GameObject& root);
    // Changes whenever objects are created, destroyed, re-parented, reordered or switched
    // on or off, or scenes change: caches of hierarchy order compare it.
    uint64_t structureVersion() const { return m_structureVersion; }
    bool IsLive(const GameObject& go) const;

private:
    World();
    template <class F> void Dispatch(std::vector<Component*>& pass, uint8_t hook, F&& f);
    void RebuildPasses();
    void RebuildOrder();
    void AppendOrder(GameObject& go, std::vector<Component*>& out);
    bool InOrder(const Component& c) const { return c.m_orderGeneration == m_orderGeneration; }
    // Visits root's subtree in hierarchy order, switched-off objects included, until visit
    // returns false (then false).
    template <class F> bool WalkSubtree(const GameObject& root, F&& visit) const;
    // The first component in the order of the objects after root's subtree, or after root
    // itself with withinRoot (nullptr: none; false when the search gave up).
    bool NextInOrder(const GameObject& root, bool withinRoot, const Component*& next) const;
    // Puts components that are in no order yet before next (nullptr: at the end).
    void JoinOrder(const std::vector<Component*>& joining, const Component* next);
    void DestroyObjectTree(GameObject& go);
    void DestroyComponent(Component& c);
    void DisableTree(GameObject& go);
    void CallOnDestroy(GameObject& go);
    void Release(GameObject& go);

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::vector<Scene*> m_sceneOrder; // persistent first, then loaded scenes in load order
    Scene* m_activeScene = nullptr;
    Scene* m_persistent = nullptr;
    Scene* m_templates = nullptr;
    int m_nextSceneHandle = 1;

    std::vector<Component*> m_order;
    bool m_orderDirty = true;
    // Changes with every new order: a component is in it when it holds the same number.
    // Components of objects switched off since may stay in it.
    uint32_t m_orderGeneration = 1;
    std::vector<Component*> m_joining; // OnActivated's and LeaveOrder's, kept for its buffer
    mutable std::vector<const GameObject*> m_searchStack; // WalkSubtree's, likewise
    // m_order without the components whose hook of that pass is the empty default;
    // rebuilt (buffers kept) after m_order, or once a pass met a new empty one.
    std::vector<Component*> m_fixedUpdatePass, m_updatePass, m_lateUpdatePass, m_overlayPass;
    bool m_passesStale = true;
    uint64_t m_structureVersion = 1;
    std::vector<Handle> m_pendingStart;
    std::vector<Handle> m_starting; // a spare buffer for RunStartPass
    std::vector<GameObject*> m_walkStack; // ForEachLiveObject's, kept for its buffer
    bool m_walking = false;
    std::vector<Handle> m_destroyQueue;
    std::vector<std::unique_ptr<GameObject>> m_deadObjects;
    std::vector<std::unique_ptr<Component>> m_deadComponents;
    RoutineScheduler m_routines;
};

} // namespace eng
