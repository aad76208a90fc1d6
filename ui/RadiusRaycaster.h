#pragma once
// RadiusRaycaster: the pages' raycaster module. It accepts a touch within a margin
// around a control (RadiusTouchUI, or the global margins) and, when several controls of
// its canvas qualify, keeps the single best one: by priority, by whether the touch is
// really inside, by distance to the control and by drawing order. With a
// RadiusRaycastHandler in the scene the handler runs every enabled radius raycaster
// itself and hands the event system only the overall best hit.
//
// The event system ranks modules with the higher priority first, so the priorities are
// the canvas's sorting and render order as they stand (the top page wins).
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Rect.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {
class Canvas;
class EventCamera;
class Graphic;
class RectTransform;
} // namespace eng

class RadiusRaycaster : public eng::BaseRaycaster {
public:
    static constexpr int kNoEventMaskSet = -1;

    bool m_globalRadiusOverload = false;     // global margins for every graphic
    float m_globalRadiusOverloadX = 10.0f;   // left and right edges
    float m_globalRadiusOverloadY = 10.0f;   // top and bottom edges
    bool m_debugDrawTouchRadius = false;     // for drawing tools; not read here
    bool ignoreReversedGraphics = true;
    eng::BlockingObjects blockingObjects = eng::BlockingObjects::None;
    int m_BlockingMask = kNoEventMaskSet;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // The event system's call: does the work only while no handler is active.
    void Raycast(eng::PointerEventData& eventData, std::vector<eng::RaycastResult>& resultAppendList) override;
    // Appends at most one hit: the best graphic of this canvas under the pointer.
    void RaycastManual(eng::PointerEventData& eventData, std::vector<eng::RaycastResult>& resultAppendList);

    eng::EventCamera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    // The canvas on this object, looked up on first use.
    eng::Canvas* canvas() const;

    // The screen rectangle of a rectangle transform (screen points start bottom-left).
    static eng::Rect RectTransformToScreenSpace(const eng::RectTransform& t);
    // Whether the pointer is inside g's rectangle (inner border offsets applied) and the
    // squared distance to it in g's local units; a null graphic is outside at 1000000.
    static bool IsWithin(const eng::Graphic* g, const eng::EventCamera* eventCamera, const glm::vec2& pointerPosition,
                         const RadiusRaycaster* caster, float& bestDistance);
    // The candidate search: at most one graphic of the canvas goes into results.
    static void Raycast(const eng::Canvas& canvas, const eng::EventCamera* eventCamera, const glm::vec2& pointerPosition,
                        std::vector<eng::Graphic*>& results, const RadiusRaycaster& caster);
    // Negative puts g1 first.
    static int Compare(const eng::Graphic* g1, const eng::Graphic* g2, const glm::vec2& pointerPosition,
                       const eng::EventCamera* eventCamera, const RadiusRaycaster& caster);

    // Physics objects that may hide graphics behind them; same contract as the graphic
    // raycaster's query (the physics layer installs both).
    static void SetBlockingQuery(eng::GraphicRaycaster::BlockingQuery query);

private:
    mutable eng::Ref<eng::Canvas> m_Canvas;
    std::vector<eng::Graphic*> m_RaycastResults;
    static inline std::vector<eng::Graphic*> s_SortedGraphics; // shared by all raycasters: main thread only
};
