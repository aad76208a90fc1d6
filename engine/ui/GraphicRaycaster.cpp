/*
 * Turns a pointer position into raycast results for one canvas. Raycast rejects points outside the
 * viewport, optionally asks the installed physics query how far away the nearest blocker is, then
 * takes the graphics under the point from RaycastGraphics and drops those that face away or lie at
 * or behind the blocker. RaycastGraphics relies on the GraphicRegistry for the canvas's list and
 * depths. The blocking query is shared by all raycasters.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventCamera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(GraphicRaycaster)

namespace {
GraphicRaycaster::BlockingQuery& Query()
{
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto* q = new GraphicRaycaster::BlockingQuery();
    return *q;
}
} // namespace

void GraphicRaycaster::SetBlockingQuery(BlockingQuery query) { Query() = std::move(query); }

void GraphicRaycaster::Reflect(Fields& f)
{
    f.Field("ignoreReversedGraphics", m_ignoreReversedGraphics);
    f.Field("blockingObjects", m_blockingObjects);
    f.Field("blockingMask", m_blockingMask);
}

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

EventCamera* GraphicRaycaster::eventCamera() const
{
    const Canvas* c = canvas();
    if (!c)
        return nullptr;
    const RenderMode mode = c->renderMode();
    if (mode == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    EventCamera* cam = c->worldCamera();
    // May be null, in which case Raycast works in plain screen coordinates; only the remaining
    // mode falls back to the main camera.
    if (mode == RenderMode::ScreenSpaceCamera)
        return cam;
    return cam ? cam : EventCamera::main();
}

int GraphicRaycaster::sortOrderPriority() const
{
    const Canvas* c = canvas();
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->sortingOrder();
    return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const
{
    const Canvas* c = canvas();
    // Asks the root canvas because a nested canvas that is not a sorting root keeps render order 0
    // after the registry's pass.
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->rootCanvas()->renderOrder();
    return BaseRaycaster::renderOrderPriority();
}

void GraphicRaycaster::RaycastGraphics(const Canvas& canvas, const EventCamera* camera, const glm::vec2& screenPoint,
                                       std::vector<Graphic*>& results)
{
    results.clear();
    for (Graphic* g : GraphicRegistry::GetGraphicsForCanvas(&canvas)) {
        // Fetching the list has just brought the registry up to date, so depth() does not normally
        // rebuild here. A rebuild inside this loop would clear the list being iterated.
        if (g->depth() == -1 || !g->raycastTarget())
            continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, camera))
            continue;
        if (camera && camera->WorldToScreenPoint(rt->position()).z > camera->farClipPlane())
            continue;
        if (g->Raycast(screenPoint, camera))
            results.push_back(g);
    }
    // Descending by depth: 2, 5, 3 becomes 5, 3, 2.
    std::stable_sort(results.begin(), results.end(), [](const Graphic* a, const Graphic* b) { return a->depth() > b->depth(); });
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList)
{
    Canvas* c = canvas();
    if (!c || GraphicRegistry::GetGraphicsForCanvas(c).empty())
        return;
    const EventCamera* cam = eventCamera();
    const glm::vec2 pos = eventData.position;

    // Points off the drawn area hit nothing.
    glm::vec2 viewport;
    if (cam) {
        viewport = glm::vec2(cam->ScreenToViewportPoint(glm::vec3(pos, 0.0f)));
    } else {
        viewport = {pos.x / static_cast<float>(Screen::width), pos.y / static_cast<float>(Screen::height)};
    }
    // Written as a negated range test so that NaN, for which every comparison is false, is
    // rejected too. Both edges, 0 and 1, count as inside.
    if (!(viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f))
        return;

    // FLT_MAX means that nothing blocks; without a camera the ray simply runs along +z from the
    // pointer position.
    float hitDistance = FLT_MAX;
    glm::vec3 rayOrigin(pos, 0.0f);
    glm::vec3 rayDirection(0.0f, 0.0f, 1.0f);
    if (cam)
        cam->ScreenPointToRay(pos, rayOrigin, rayDirection);
    if (c->renderMode() != RenderMode::ScreenSpaceOverlay && m_blockingObjects != BlockingObjects::None && cam && Query()) {
        const float length = cam->farClipPlane() - cam->nearClipPlane();
        float d = 0.0f;
        if ((m_blockingObjects == BlockingObjects::ThreeD || m_blockingObjects == BlockingObjects::All) &&
            Query()(rayOrigin, rayDirection, length, m_blockingMask, true, d))
            hitDistance = d;
        // The nearer of the two blockers wins: a 3D hit at 8 and a 2D hit at 5 leave 5.
        if ((m_blockingObjects == BlockingObjects::TwoD || m_blockingObjects == BlockingObjects::All) &&
            Query()(rayOrigin, rayDirection, length, m_blockingMask, false, d) && d < hitDistance)
            hitDistance = d;
    }

    std::vector<Graphic*> hits;
    RaycastGraphics(*c, cam, pos, hits);
    for (Graphic* g : hits) {
        GameObject& go = g->gameObject();
        const glm::vec3 forward = go.transform().forward();
        if (m_ignoreReversedGraphics) {
            const glm::vec3 view = cam ? cam->cameraForward() : glm::vec3(0.0f, 0.0f, 1.0f);
            // Zero is rejected as well, so a graphic seen exactly edge-on counts as reversed.
            if (glm::dot(view, forward) <= 0.0f)
                continue;
        }
        float distance = 0.0f;
        if (cam && c->renderMode() != RenderMode::ScreenSpaceOverlay) {
            // Intersects the ray with the graphic's plane. With forward and direction both
            // (0,0,1), the origin at z = -10 and the graphic at z = 0, the distance is 10 / 1 =
            // 10. A ray almost parallel to the plane is skipped before the division, and a
            // negative distance means the plane lies behind the origin.
            const float denom = glm::dot(forward, rayDirection);
            if (std::fabs(denom) < 1e-8f)
                continue;
            distance = glm::dot(forward, go.transform().position() - rayOrigin) / denom;
            if (distance < 0.0f)
                continue;
        }
        // A graphic at exactly the blocker's distance is hidden. Overlay graphics keep distance 0
        // and hitDistance stays FLT_MAX, so they pass.
        if (distance >= hitDistance)
            continue;
        RaycastResult r;
        r.gameObject = &go;
        r.module = this;
        r.distance = distance;
        r.screenPosition = pos;
        // Counts on from the results already in the shared list, so indices stay unique when
        // several modules append to it.
        r.index = static_cast<int>(resultAppendList.size());
        r.depth = g->depth();
        r.sortingLayer = 0;
        r.sortingOrder = c->sortingOrder();
        r.worldPosition = rayOrigin + rayDirection * distance;
        r.worldNormal = -forward;
        resultAppendList.push_back(r);
    }
}

} // namespace eng
