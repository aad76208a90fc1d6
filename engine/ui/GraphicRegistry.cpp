/*
 * Works out which canvas draws each graphic and in what order. Registering, unregistering or
 * MarkDirty only sets a flag; the next read through UpdateIfNeeded runs Rebuild, which collects
 * the live graphics and canvases into a sorted table, walks the tree below each root canvas and
 * then ranks the sorting roots against each other. Walk and WalkSortingRoot call each other
 * whenever a nested canvas overrides sorting. All state sits in one static object without locking,
 * so calls must not overlap between threads.
 */
#include "engine/ui/GraphicRegistry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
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
    // Non-owning; a graphic has to leave this list before it is destroyed.
    std::vector<Graphic*> enabled;
    bool dirty = true;
    int frame = -1;
    // Makes a nested Rebuild return at once instead of clearing tables that are in use.
    bool rebuilding = false;
    std::vector<Entry> entries;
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

// Second child of the third root object in the first scene gives {0, 2, 1}. Vectors compare
// element by element, so a parent sorts before its descendants and siblings sort in child order. A
// scene that is not in the loaded list gets the index one past the last and sorts behind the
// others.
std::vector<int> HierarchyKey(const GameObject& go)
{
    std::vector<int> key;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        key.push_back(t->GetSiblingIndex());
    const auto& scenes = World::Get().loadedScenes();
    const auto it = std::find(scenes.begin(), scenes.end(), go.scene());
    key.push_back(static_cast<int>(it - scenes.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

} // namespace

struct GraphicRegistry::SortingRoot {
    Canvas* canvas = nullptr;
    int group = 0; // 0: drawn by a camera (camera and world canvases), 1: overlay
    float cameraDepth = 0.0f;
    int order = 0;
    std::vector<int> hierarchy; // scene index, then sibling indices from the root down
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
    // A camera or world canvas with no camera assigned is ranked in the overlay group.
    const EventCamera* cam = root->renderMode() != RenderMode::ScreenSpaceOverlay ? root->worldCamera() : nullptr;
    entry.group = cam ? 0 : 1;
    entry.cameraDepth = cam ? cam->depth() : 0.0f;
    entry.order = root->sortingOrder();
    entry.hierarchy = HierarchyKey(root->gameObject());
    roots.push_back(std::move(entry));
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
    if (s.dirty || s.frame != Time::frameCount)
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
        // Reset before the walk, so a graphic the walk does not reach, such as one without a
        // canvas above it, stays at -1.
        g->m_depth = -1;
        if (g->isActiveAndEnabled())
            s.entries.push_back({&g->gameObject(), ComponentIndex(g), g, nullptr});
    }
    const std::vector<Canvas*>& canvases = Canvas::allCanvases();
    for (Canvas* c : canvases) {
        c->m_graphics.clear();
        c->m_renderOrder = 0;
        // Index 0 may tie with a graphic that is the first component; that is harmless because
        // Walk scans for canvases and graphics separately.
        if (c->isActiveAndEnabled())
            s.entries.push_back({&c->gameObject(), 0, nullptr, c});
    }
    std::sort(s.entries.begin(), s.entries.end());
    std::vector<SortingRoot> roots;
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled() && c->isRootCanvas())
            WalkSortingRoot(c, roots);
    // Compares group, camera depth, sorting order, then hierarchy. Overlays come after camera
    // canvases whatever their sorting order, and the position in this list becomes the render
    // order.
    std::stable_sort(roots.begin(), roots.end(), [](const SortingRoot& a, const SortingRoot& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.cameraDepth != b.cameraDepth)
            return a.cameraDepth < b.cameraDepth;
        if (a.order != b.order)
            return a.order < b.order;
        return a.hierarchy < b.hierarchy;
    });
    for (size_t i = 0; i < roots.size(); ++i)
        roots[i].canvas->m_renderOrder = static_cast<int>(i);
    s.dirty = false;
    s.frame = Time::frameCount;
    s.rebuilding = false;
}

} // namespace eng
