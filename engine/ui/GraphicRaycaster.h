#pragma once
// GraphicRaycaster: the standard raycaster module of a canvas. It hits the graphics
// drawn on its canvas (GraphicRegistry) that are drawn (depth >= 0), are raycast
// targets, contain the pointer in their rectangle and pass their hit filter (canvas
// groups that do not block raycasts, masks); hits come topmost (highest depth) first.
// An overlay canvas ranks its module by the canvas's sorting order and render order.
#include "engine/ui/BaseRaycaster.h"

#include <functional>

namespace eng {

class Canvas;
class Graphic;

enum class BlockingObjects { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

class GraphicRaycaster : public BaseRaycaster {
public:
    void Reflect(Fields& f) override;

    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
    // None for an overlay canvas and for a camera canvas without a camera; otherwise the
    // canvas's camera, or the main camera when it has none.
    EventCamera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;

    Canvas* canvas() const;
    bool ignoreReversedGraphics() const { return m_ignoreReversedGraphics; }
    void SetIgnoreReversedGraphics(bool on) { m_ignoreReversedGraphics = on; }
    BlockingObjects blockingObjects() const { return m_blockingObjects; }
    void SetBlockingObjects(BlockingObjects b) { m_blockingObjects = b; }
    int blockingMask() const { return m_blockingMask; }
    void SetBlockingMask(int mask) { m_blockingMask = mask; }

    // The graphics of a canvas under a screen point, topmost first (shared with modules
    // that build on this one).
    static void RaycastGraphics(const Canvas& canvas, const EventCamera* camera, const glm::vec2& screenPoint,
                                std::vector<Graphic*>& results);

    // Physics objects that may hide graphics behind them. The physics layer installs
    // this query; without it blockingObjects has no effect. It returns whether the ray
    // hits a collider of the mask (3D colliders when threeD, else 2D) within maxDistance,
    // and the distance of that hit.
    using BlockingQuery = std::function<bool(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                             int layerMask, bool threeD, float& hitDistance)>;
    static void SetBlockingQuery(BlockingQuery query);

private:
    bool m_ignoreReversedGraphics = true;
    BlockingObjects m_blockingObjects = BlockingObjects::None;
    int m_blockingMask = -1;
};

} // namespace eng
