/*
 * Finds the one graphic of a canvas that a touch is meant for and reports it as a hit. The event
 * system enters through the member Raycast, which leaves the work to an active
 * RadiusRaycastHandler or calls RaycastManual itself. That method checks the screen bounds and
 * physics blockers, lets the static Raycast collect candidates and choose one with Compare, and
 * then filters the winner. TestRect serves both stages: collecting uses the touch margins, ranking
 * only the inner border offsets. The candidate list and the blocking query are shared by all
 * instances.
 */
#include "ui/RadiusRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventCamera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "ui/RadiusRaycastHandler.h"
#include "ui/RadiusTouchUI.h"

#include <cfloat>

ENG_REGISTER_COMPONENT(RadiusRaycaster)

namespace {

// Compared with squared distances, so it ranks like a control 1000 units away.
constexpr float OUTSIDE_DISTANCE = 1000000.0f;

eng::GraphicRaycaster::BlockingQuery& Query()
{
    // Built on first use and never deleted, so it can be used whatever the order of static
    // construction and destruction.
    static auto* q = new eng::GraphicRaycaster::BlockingQuery();
    return *q;
}

// How far each edge of a rectangle moves outwards (negative: inwards), in local units.
struct Edges {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

Edges InnerOffsets(const RadiusTouchUI* t)
{
    // Zero edges leave the plain rectangle, so callers need not check for the component.
    if (!t || !t->m_useInnerBorderOffset)
        return {};
    return {t->m_innerBorderOffsetLeft, t->m_innerBorderOffsetTop, t->m_innerBorderOffsetRight,
            t->m_innerBorderOffsetBottom};
}

// The rectangle widened in its own local space. This is what growing sizeDelta by
// (L + R, T + B) and shifting anchoredPosition against the pivot gives; computing it
// leaves the transform alone, where editing and restoring it would re-lay out the
// control's children and mark them for rebuilding on every pointer move.
eng::Rect Widened(const eng::Rect& r, const Edges& e)
{
    // y is the lower edge, so bottom moves the origin while top only adds height. A rectangle at
    // (-50, -20) sized 100 x 40 with 10 on each edge becomes (-60, -30) sized 120 x 60.
    return {r.x - e.left, r.y - e.bottom, r.width + e.left + e.right, r.height + e.bottom + e.top};
}

// Containment of the pointer in g's rectangle widened by e, and optionally the squared
// distance from the pointer to it (0 inside).
bool TestRect(const eng::Graphic& g, const eng::EventCamera* cam, const glm::vec2& pointer, const Edges& e,
              float* distance)
{
    const eng::RectTransform* rt = g.rectTransform();
    glm::vec2 local(0.0f);
    // A pointer that cannot be mapped into the rectangle's space counts as outside and very far
    // away, so it loses to nearer controls.
    if (!rt || !eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, pointer, cam, local)) {
        if (distance)
            *distance = OUTSIDE_DISTANCE;
        return false;
    }
    const eng::Rect r = Widened(rt->rect(), e);
    if (distance) {
        // Each axis adds only what lies beyond its edge: a pointer 3 units right of and 4 above
        // the rectangle gives 9 + 16 = 25. The ranking needs no square root.
        float dx = 0.0f, dy = 0.0f;
        if (local.x < r.xMin())
            dx = r.xMin() - local.x;
        else if (local.x > r.xMax())
            dx = local.x - r.xMax();
        if (local.y < r.yMin())
            dy = r.yMin() - local.y;
        else if (local.y > r.yMax())
            dy = local.y - r.yMax();
        *distance = dx * dx + dy * dy;
    }
    return r.Contains(local);
}

int ByDepth(const eng::Graphic& g1, const eng::Graphic& g2)
{
    // The greater depth comes first: depths 7 and 3 give -1.
    if (g1.depth() == g2.depth())
        return 0;
    return g1.depth() > g2.depth() ? -1 : 1;
}

} // namespace

// Applies to every radius raycaster at once. An empty function turns blocking off, since
// RaycastManual tests it before use.
void RadiusRaycaster::SetBlockingQuery(eng::GraphicRaycaster::BlockingQuery query) { Query() = std::move(query); }

void RadiusRaycaster::Reflect(eng::Fields& f)
{
    f.Field("m_globalRadiusOverload", m_globalRadiusOverload);
    f.Field("m_globalRadiusOverloadX", m_globalRadiusOverloadX);
    f.Field("m_globalRadiusOverloadY", m_globalRadiusOverloadY);
    f.Field("m_debugDrawTouchRadius", m_debugDrawTouchRadius);
    f.Field("ignoreReversedGraphics", ignoreReversedGraphics);
    f.Field("blockingObjects", blockingObjects);
    f.Field("m_BlockingMask", m_BlockingMask);
}

void RadiusRaycaster::OnEnable()
{
    BaseRaycaster::OnEnable();
    // With no handler yet nothing is lost: its Awake collects the raycasters that are already
    // enabled.
    if (RadiusRaycastHandler* h = RadiusRaycastHandler::I.Get())
        h->AddToList(this);
}

void RadiusRaycaster::OnDisable()
{
    BaseRaycaster::OnDisable();
    if (RadiusRaycastHandler* h = RadiusRaycastHandler::I.Get())
        h->RemoveFromList(this);
}

eng::Canvas* RadiusRaycaster::canvas() const
{
    // While no canvas is found the lookup repeats on each call, so one added later is picked up.
    if (!m_Canvas)
        m_Canvas = GetComponent<eng::Canvas>();
    return m_Canvas.Get();
}

eng::EventCamera* RadiusRaycaster::eventCamera() const
{
    const eng::Canvas* c = canvas();
    if (!c)
        return nullptr;
    const eng::RenderMode mode = c->renderMode();
    // No camera means that pointer positions are plain screen pixels. A camera canvas returns its
    // own camera even if that is null; only the remaining mode falls back to the main one.
    if (mode == eng::RenderMode::ScreenSpaceOverlay)
        return nullptr;
    eng::EventCamera* cam = c->worldCamera();
    if (mode == eng::RenderMode::ScreenSpaceCamera)
        return cam;
    return cam ? cam : eng::EventCamera::main();
}

int RadiusRaycaster::sortOrderPriority() const
{
    // Only an overlay canvas ranks by its own sorting order; other modes keep the base class's
    // value.
    const eng::Canvas* c = canvas();
    if (c && c->renderMode() == eng::RenderMode::ScreenSpaceOverlay)
        return c->sortingOrder();
    return BaseRaycaster::sortOrderPriority();
}

int RadiusRaycaster::renderOrderPriority() const
{
    const eng::Canvas* c = canvas();
    if (c && c->renderMode() == eng::RenderMode::ScreenSpaceOverlay)
        return c->rootCanvas()->renderOrder();
    return BaseRaycaster::renderOrderPriority();
}

eng::Rect RadiusRaycaster::RectTransformToScreenSpace(const eng::RectTransform& t)
{
    // Rotation is not considered. Size 100 x 40 at scale 2, with pivot (0.5, 0.5) and position
    // (300, 200), gives a 200 x 80 rectangle at (200, 160).
    const glm::vec2 size = t.rect().size() * glm::vec2(t.lossyScale());
    const glm::vec3 pos = t.position();
    return {pos.x - size.x * t.pivot().x, pos.y - size.y * t.pivot().y, size.x, size.y};
}

bool RadiusRaycaster::IsWithin(const eng::Graphic* g, const eng::EventCamera* eventCamera, const glm::vec2& pointerPosition,
                               const RadiusRaycaster* /*caster*/, float& bestDistance)
{
    if (!g) {
        bestDistance = OUTSIDE_DISTANCE;
        return false;
    }
    // Touch margins are left out here, so a touch that lands only in a margin counts as outside
    // and has a distance to compare.
    return TestRect(*g, eventCamera, pointerPosition, InnerOffsets(g->GetComponent<RadiusTouchUI>()), &bestDistance);
}

void RadiusRaycaster::Raycast(const eng::Canvas& canvas, const eng::EventCamera* eventCamera,
                              const glm::vec2& pointerPosition, std::vector<eng::Graphic*>& results,
                              const RadiusRaycaster& caster)
{
    s_SortedGraphics.clear();
    for (eng::Graphic* g : eng::GraphicRegistry::GetGraphicsForCanvas(&canvas)) {
        if (g->depth() == -1 || !g->raycastTarget())
            continue;
        const RadiusTouchUI* touch = g->GetComponent<RadiusTouchUI>();
        if (touch || caster.m_globalRadiusOverload) {
            // Margins add to the inner offsets: an inner offset of -5 and a touch radius of 20
            // move that edge out by 15. A tuned graphic without radii of its own takes the
            // raycaster's global margins, even with m_globalRadiusOverload off.
            Edges e = InnerOffsets(touch);
            if (touch && touch->m_overloadGlobalTouchRadius) {
                e.left += touch->m_touchRadiusLeft;
                e.top += touch->m_touchRadiusTop;
                e.right += touch->m_touchRadiusRight;
                e.bottom += touch->m_touchRadiusBottom;
            } else {
                e.left += caster.m_globalRadiusOverloadX;
                e.right += caster.m_globalRadiusOverloadX;
                e.top += caster.m_globalRadiusOverloadY;
                e.bottom += caster.m_globalRadiusOverloadY;
            }
            if (!TestRect(*g, eventCamera, pointerPosition, e, nullptr))
                continue;
        } else if (!TestRect(*g, eventCamera, pointerPosition, {}, nullptr)) {
            continue;
        }
        // The rectangle is not the last word: the graphic's own test can still refuse the touch.
        if (!g->Raycast(pointerPosition, eventCamera))
            continue;
        s_SortedGraphics.push_back(g);
    }
    // Only the best candidate is needed. The comparison is not a strict ordering (equal
    // distances rank either way round), so it picks by one pass instead of a sort.
    eng::Graphic* best = nullptr;
    // A candidate must rank strictly before the best to replace it, so ties keep the one found
    // first.
    for (eng::Graphic* g : s_SortedGraphics)
        if (!best || Compare(g, best, pointerPosition, eventCamera, caster) < 0)
            best = g;
    if (best)
        results.push_back(best);
}

int RadiusRaycaster::Compare(const eng::Graphic* g1, const eng::Graphic* g2, const glm::vec2& pointerPosition,
                             const eng::EventCamera* eventCamera, const RadiusRaycaster& caster)
{
    if (g1 == g2)
        return 0;
    const RadiusTouchUI* t1 = g1->GetComponent<RadiusTouchUI>();
    const RadiusTouchUI* t2 = g2->GetComponent<RadiusTouchUI>();
    // Distance decides only when both graphics are tuned or the global margins are on. Otherwise
    // the choice rests on the single tuned graphic's priority and on depth.
    if ((t1 && t2) || caster.m_globalRadiusOverload) {
        // Priority outranks even a touch that is really inside the other control, and the larger
        // value wins.
        if (t1 && t2 && t1->m_priority != t2->m_priority)
            return t1->m_priority > t2->m_priority ? -1 : 1;
        float d1 = 0.0f, d2 = 0.0f;
        const bool in1 = TestRect(*g1, eventCamera, pointerPosition, InnerOffsets(t1), &d1);
        const bool in2 = TestRect(*g2, eventCamera, pointerPosition, InnerOffsets(t2), &d2);
        if (in1 != in2)
            return in1 ? -1 : 1;
        // Both are missed, so the nearer one wins. Equal distances give 1 whichever graphic is g1,
        // which makes the static Raycast keep its current best.
        if (!in1)
            return d2 > d1 ? -1 : 1;
        return ByDepth(*g1, *g2);
    }
    // One side carries the tuning component: its priority speaks first.
    const RadiusTouchUI* only = t1 ? t1 : t2;
    if (only) {
        const int sign = t1 ? 1 : -1; // results are written for the tuned graphic as g1
        // With the tuned graphic as g2, sign is -1: High then returns 1, which puts g2 first, and
        // Low returns -1, which puts it last.
        switch (only->m_priority) {
        case RadiusTouchUI::Priority::Low: return sign;
        case RadiusTouchUI::Priority::High: return -sign;
        case RadiusTouchUI::Priority::Normal:
        default:
            // At normal priority a touch in the tuned graphic's margin alone yields to the other
            // graphic; a touch really inside leaves the choice to depth.
            if (!TestRect(t1 ? *g1 : *g2, eventCamera, pointerPosition, InnerOffsets(only), nullptr))
                return sign;
            break;
        }
    }
    return ByDepth(*g1, *g2);
}

void RadiusRaycaster::Raycast(eng::PointerEventData& eventData, std::vector<eng::RaycastResult>& resultAppendList)
{
    // An active handler calls RaycastManual itself, so answering here as well would report the
    // same hit twice.
    if (!RadiusRaycastHandler::IsActiveHandler())
        RaycastManual(eventData, resultAppendList);
}

void RadiusRaycaster::RaycastManual(eng::PointerEventData& eventData, std::vector<eng::RaycastResult>& resultAppendList)
{
    eng::Canvas* c = canvas();
    if (!c)
        return;
    const eng::EventCamera* cam = eventCamera();
    const glm::vec2 pos = eventData.position;

    // Both branches yield a 0 to 1 position. Without a camera it is pixels over screen size: x =
    // 540 on a 1080 wide screen gives 0.5.
    glm::vec2 viewport;
    if (cam)
        viewport = glm::vec2(cam->ScreenToViewportPoint(glm::vec3(pos, 0.0f)));
    else
        viewport = {pos.x / static_cast<float>(eng::Screen::width), pos.y / static_cast<float>(eng::Screen::height)};
    // Written as a negated range test so that NaN, such as 0 / 0 from a screen of zero width, is
    // rejected too.
    if (!(viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f))
        return;

    // Stands for no blocker: any real canvas distance is smaller.
    float hitDistance = FLT_MAX;
    if (c->renderMode() != eng::RenderMode::ScreenSpaceOverlay && blockingObjects != eng::BlockingObjects::None && cam &&
        Query()) {
        glm::vec3 origin(pos, 0.0f), direction(0.0f, 0.0f, 1.0f);
        cam->ScreenPointToRay(pos, origin, direction);
        const float length = cam->farClipPlane() - cam->nearClipPlane();
        float d = 0.0f;
        // The boolean argument tells the 3D query (true) from the 2D one (false). With All both
        // run and the nearer hit counts: 8 in 3D and 5 in 2D leave 5.
        if ((blockingObjects == eng::BlockingObjects::ThreeD || blockingObjects == eng::BlockingObjects::All) &&
            Query()(origin, direction, length, m_BlockingMask, true, d))
            hitDistance = d;
        if ((blockingObjects == eng::BlockingObjects::TwoD || blockingObjects == eng::BlockingObjects::All) &&
            Query()(origin, direction, length, m_BlockingMask, false, d) && hitDistance > d)
            hitDistance = d;
    }

    m_RaycastResults.clear();
    Raycast(*c, cam, pos, m_RaycastResults, *this);
    // The list holds the winner at most. If a check below rejects it, this canvas reports nothing;
    // no runner-up takes its place.
    for (eng::Graphic* g : m_RaycastResults) {
        eng::GameObject& go = g->gameObject();
        const glm::vec3 forward = go.transform().forward();
        if (ignoreReversedGraphics) {
            // Without a camera the view runs along +z. A graphic turned half round its y axis
            // faces -z, giving a dot product of -1, and is skipped; one seen edge-on gives 0 and
            // is skipped too.
            const glm::vec3 view = cam ? cam->cameraForward() : glm::vec3(0.0f, 0.0f, 1.0f);
            if (glm::dot(view, forward) <= 0.0f)
                continue;
        }
        float distance = 0.0f;
        if (cam && c->renderMode() != eng::RenderMode::ScreenSpaceOverlay)
            distance = glm::length(cam->cameraPosition() - c->transform().position());
        // A tie goes to the blocker: one at distance 10 hides a canvas at 10 or beyond. Overlay
        // canvases never ran the query, so they pass.
        if (hitDistance <= distance)
            continue;
        eng::RaycastResult r;
        r.gameObject = &go;
        r.module = this;
        r.distance = distance;
        // Counts the hits already in the list, so the index stays unique when several modules
        // append to it.
        r.index = static_cast<int>(resultAppendList.size());
        r.depth = g->depth();
        resultAppendList.push_back(r);
    }
}
