#pragma once
// GraphicRegistry: which graphics each canvas draws, and in what order. Every enabled
// graphic registers here; the draw-order pass walks each canvas tree depth first in
// child order, lists every active and enabled graphic with the nearest canvas it is
// drawn on, and numbers them (depth) per sorting canvas (a root canvas or one with
// overrideSorting), so that a nested canvas without overrideSorting continues its
// parent's numbering. The pass runs lazily when something changed (a graphic or canvas
// switched on or off, a sorting order changed), the hierarchy changed (the world's
// structure version) or a camera canvas's camera changed its depth.
#include <vector>

namespace eng {

class Canvas;
class GameObject;
class Graphic;

class GraphicRegistry {
public:
    // The graphics drawn on this canvas (those whose nearest canvas it is), in drawing
    // order. Valid until the next change of the registry: do not keep it across calls
    // that enable or disable interface objects.
    static const std::vector<Graphic*>& GetGraphicsForCanvas(const Canvas* canvas);

    static void MarkDirty();
    static void UpdateIfNeeded();
    // The draw-order pass, now.
    static void Rebuild();

private:
    friend class Graphic;
    struct SortingRoot;
    static void Register(Graphic* g);
    static void Unregister(Graphic* g);
    static void Walk(GameObject& go, Canvas* current, int& counter, std::vector<SortingRoot>& roots);
    static void WalkSortingRoot(Canvas* root, std::vector<SortingRoot>& roots);
};

} // namespace eng
