#include "engine/ui/GraphicRegistry.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventCamera.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace eng {
namespace {
// A live graphic or canvas by its object, for the draw-order walk: sorted by object
// (then component order), looked up by binary search instead of testing the type of
// every component of every object.
struct Entry {
    const GameObject* go = nullptr;
    size_t component = 0;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    // std::less gives a total order for unrelated pointers, which the built-in < does not promise.
    bool operator<(const Entry& o) const { return go != o.go ? std::less<const GameObject*>()(go, o.go) : component < o.component; }
};

struct State {
    std::vector<Graphic*> enabled;
    bool dirty = true;
    uint64_t structure = 0;     // the world's structure version at the last pass
    float cameraDepths = 0.0f;  // CameraDepthStamp() at the last pass
    bool rebuilding = false;
    std::vector<Entry> entries;
    std::vector<int> keys; // the sorting roots' hierarchy keys, one after the other
};
// Never destroyed: graphics unregister from their destructors, which may run while
// statics are being torn down at exit.
State& S()
{
    static State* s = new State();
    return *s;
}

size_t ComponentIndex(const Component* g)
{
    const auto& list = g->gameObject().components();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == g)
            return i;
    return list.size();
}

// Appends the object's place in the hierarchy (scene index, then sibling indices from
// the root down) to keys.
void AppendHierarchyKey(const GameObject& go, std::vector<int>& keys)
{
    const size_t start = keys.size();
    for (const Transform* t = &go.transform(); t; t = t->parent())
        keys.push_back(t->GetSiblingIndex());
    const auto& scenes = World::Get().loadedScenes();
    const auto it = std::find(scenes.begin(), scenes.end(), go.scene());
    keys.push_back(static_cast<int>(it - scenes.begin()));
    std::reverse(keys.begin() + static_cast<std::ptrdiff_t>(start), keys.end());
}

// Camera canvases sort by their camera's depth, which may change without the registry
// hearing of it: a weighted sum over the canvases notices.
float CameraDepthStamp()
{
    float stamp = 0.0f;
    float weight = 1.0f;
    for (const Canvas* c : Canvas::allCanvases()) {
        weight += 1.0f;
        if (c->renderMode() != RenderMode::ScreenSpaceOverlay)
            if (const EventCamera* cam = c->worldCamera())
                stamp += weight * cam->depth();
    }
    return stamp;
}

} // namespace

struct GraphicRegistry::SortingRoot {
    Canvas* canvas = nullptr;
    int group = 0; // 0: drawn by a camera (camera and world canvases), 1: overlay
    float cameraDepth = 0.0f;
    int order = 0;
    size_t keyStart = 0; // the hierarchy key: State::keys[keyStart, keyStart + keyLength)
    size_t keyLength = 0;
    size_t walked = 0; // walk order: the last tie-break, as a stable sort would keep it
};

// Needs the sorted entries table and a non-null current canvas. The counter is shared by reference
// across the subtree, so numbering runs on through nested canvases.
void GraphicRegistry::Walk(GameObject& go, Canvas* current, int& counter, std::vector<SortingRoot>& roots)
{
    if (!go.activeInHierarchy())
        return;
    const std::vector<Entry>& entries = S().entries;
    Entry key;
    key.go = &go;
    // The key's component index is 0, the lowest, so this lands on the object's first entry if it
    // has one.
    auto it = std::lower_bound(entries.begin(), entries.end(), key);
    const auto end = std::find_if(it, entries.end(), [&go](const Entry& e) { return e.go != &go; });
    // Canvases are looked at before graphics, so a graphic beside a canvas is listed on that
    // canvas. The test against current keeps a sorting root from starting itself again without
    // end.
    for (auto e = it; e != end; ++e)
        if (Canvas* c = e->canvas; c && c != current) {
            if (c->overrideSorting()) {
                WalkSortingRoot(c, roots);
                // WalkSortingRoot has already covered this object and its children with a counter
                // of its own, so the outer numbering continues as if the subtree were absent.
                return;
            }
            current = c;
            break;
        }
    for (auto e = it; e != end; ++e)
        if (Graphic* g = e->graphic) {
            g->m_depth = counter++;
            current->m_graphics.push_back(g);
        }
    for (Transform* child : go.transform().children())
        Walk(child->gameObject(), current, counter, roots);
}

void GraphicRegistry::WalkSortingRoot(Canvas* root, std::vector<SortingRoot>& roots)
{
    SortingRoot entry;
    entry.canvas = root;
    const EventCamera* cam = root->renderMode() != RenderMode::ScreenSpaceOverlay ? root->worldCamera() : nullptr;
    entry.group = cam ? 0 : 1;
    entry.cameraDepth = cam ? cam->depth() : 0.0f;
    entry.order = root->sortingOrder();
    std::vector<int>& keys = S().keys;
    entry.keyStart = keys.size();
    AppendHierarchyKey(root->gameObject(), keys);
    entry.keyLength = keys.size() - entry.keyStart;
    entry.walked = roots.size();
    roots.push_back(entry);
    int counter = 0;
    Walk(root->gameObject(), root, counter, roots);
}

const std::vector<Graphic*>& GraphicRegistry::GetGraphicsForCanvas(const Canvas* canvas)
{
    static const std::vector<Graphic*> none;
    UpdateIfNeeded();
    return canvas ? canvas->m_graphics : none;
}

void GraphicRegistry::MarkDirty() { S().dirty = true; }

void GraphicRegistry::UpdateIfNeeded()
{
    const State& s = S();
    if (s.dirty || s.structure != World::Get().structureVersion() || s.cameraDepths != CameraDepthStamp())
        Rebuild();
}

void GraphicRegistry::Register(Graphic* g)
{
    State& s = S();
    if (std::find(s.enabled.begin(), s.enabled.end(), g) == s.enabled.end())
        s.enabled.push_back(g);
    s.dirty = true;
}

void GraphicRegistry::Unregister(Graphic* g)
{
    State& s = S();
    s.enabled.erase(std::remove(s.enabled.begin(), s.enabled.end(), g), s.enabled.end());
    g->m_depth = -1;
    s.dirty = true; // canvases' lists may still name it: nothing reads them before the rebuild
}

void GraphicRegistry::Rebuild()
{
    State& s = S();
    if (s.rebuilding)
        return;
    s.rebuilding = true;
    s.entries.clear();
    for (Graphic* g : s.enabled) {
        g->m_depth = -1;
        if (g->isActiveAndEnabled())
            s.entries.push_back({&g->gameObject(), ComponentIndex(g), g, nullptr});
    }
    const std::vector<Canvas*>& canvases = Canvas::allCanvases();
    for (Canvas* c : canvases) {
        c->m_graphics.clear();
        c->m_renderOrder = 0;
        if (c->isActiveAndEnabled())
            s.entries.push_back({&c->gameObject(), 0, nullptr, c});
    }
    std::sort(s.entries.begin(), s.entries.end());
    // Kept across passes for their buffers: a rebuild allocates nothing once they have grown.
    static std::vector<SortingRoot> roots;
    roots.clear();
    s.keys.clear();
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled() && c->isRootCanvas())
            WalkSortingRoot(c, roots);
    // Walk order breaks the last tie, so the order is total and a plain sort (no buffer
    // from the heap, unlike a stable one) gives the stable answer.
    const std::vector<int>& keys = s.keys;
    std::sort(roots.begin(), roots.end(), [&keys](const SortingRoot& a, const SortingRoot& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.cameraDepth != b.cameraDepth)
            return a.cameraDepth < b.cameraDepth;
        if (a.order != b.order)
            return a.order < b.order;
        const auto ka = keys.begin() + static_cast<std::ptrdiff_t>(a.keyStart);
        const auto kb = keys.begin() + static_cast<std::ptrdiff_t>(b.keyStart);
        const auto ea = ka + static_cast<std::ptrdiff_t>(a.keyLength);
        const auto eb = kb + static_cast<std::ptrdiff_t>(b.keyLength);
        if (!std::equal(ka, ea, kb, eb))
            return std::lexicographical_compare(ka, ea, kb, eb);
        return a.walked < b.walked;
    });
    for (size_t i = 0; i < roots.size(); ++i)
        roots[i].canvas->m_renderOrder = static_cast<int>(i);
    s.dirty = false;
    s.structure = World::Get().structureVersion();
    s.cameraDepths = CameraDepthStamp();
    s.rebuilding = false;
}

} // namespace eng
