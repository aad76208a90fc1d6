/*
 * Turns anchors, pivot, offset and size into a local rectangle and position, cached until
 * something they depend on changes. Reads of derived values go through EnsureLayout, which updates
 * the parent first, absorbs moves made through Transform and calls Apply when the cache is stale.
 * Apply hands a changed rectangle down to the children. Field setters keep one order:
 * EnsureLayout, write the fields, MarkChanged.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace eng {

ENG_REGISTER_COMPONENT(RectTransform)

namespace {
uint32_t g_pass = 0;
bool g_inPass = false;
} // namespace

void RectTransform::BeginPass()
{
    // A new number outdates every earlier stamp, including those that EnsureLayout leaves outside
    // a pass.
    ++g_pass;
    g_inPass = true;
}

void RectTransform::EndPass() { g_inPass = false; }

void RectTransform::Reflect(Fields& f)
{
    EnsureLayout(); // a pending move through the Transform interface is kept, not lost
    Transform::Reflect(f);
    f.Field("anchorMin", m_anchorMin);
    f.Field("anchorMax", m_anchorMax);
    f.Field("pivot", m_pivot);
    f.Field("anchoredPosition", m_anchoredPosition);
    f.Field("sizeDelta", m_sizeDelta);
    // The fields are the truth after loading: the local x and y are derived from them.
    m_appliedLocal = localPosition();
    MarkChanged();
}

void RectTransform::OnEnable() { EnsureLayout(); }

RectTransform* RectTransform::parentRect() const { return Cast(parent()); }

Rect RectTransform::ParentRectNow() const
{
    // Reads the parent's cached rectangle without laying it out, so callers run EnsureLayout
    // first.
    const RectTransform* p = parentRect();
    return p ? p->m_rect : Rect{};
}

glm::vec2 RectTransform::ReferencePoint(const Rect& pr) const
{
    // The local point where anchoredPosition is zero. For a parent rectangle from (-100, -50) to
    // (100, 50), both anchors at (1, 1) give (100, 50); anchors (0, 0) and (1, 1) with a centred
    // pivot give (0, 0).
    const glm::vec2 aMin = pr.min() + pr.size() * m_anchorMin;
    const glm::vec2 aMax = pr.min() + pr.size() * m_anchorMax;
    return aMin + (aMax - aMin) * m_pivot;
}

void RectTransform::EnsureLayout() const
{
    // Reads made while this node is being laid out return here with the values so far; otherwise
    // the parent and child calls would recurse without end.
    if (m_inLayout || (g_inPass && m_pass == g_pass))
        return;
    m_pass = g_pass;
    auto& self = const_cast<RectTransform&>(*this);
    m_inLayout = true;
    RectTransform* p = parentRect();
    if (p)
        p->EnsureLayout();
    // Runs before the stale test, so that what the driver changes counts in this layout.
    if (Canvas* driver = m_driver.Get())
        driver->DriveRoot(self);
    const Transform* par = parent();
    const Handle parentHandle = par ? par->GetHandle() : Handle{};
    // Three things outdate the cache: a changed field, another parent, or a parent rectangle with
    // a new version.
    bool stale = !m_layoutValid || !(parentHandle == m_layoutParent) || (p && p->m_rectVersion != m_parentVersion);
    const glm::vec3 local = localPosition();
    // With the reference point at (50, 50), a local position written as (80, 50) becomes
    // anchoredPosition (30, 0), so Apply computes the same place again instead of undoing the
    // move.
    if (local != m_appliedLocal) {
        // Moved through the Transform interface: anchoredPosition follows the move.
        self.m_anchoredPosition = glm::vec2(local) - ReferencePoint(ParentRectNow());
        stale = true;
    }
    if (stale)
        Apply();
    m_inLayout = false;
}

void RectTransform::Apply() const
{
    auto& self = const_cast<RectTransform&>(*this);
    const RectTransform* p = parentRect();
    const Rect pr = ParentRectNow();
    const glm::vec2 aMin = pr.min() + pr.size() * m_anchorMin;
    const glm::vec2 aMax = pr.min() + pr.size() * m_anchorMax;
    const glm::vec2 size = aMax - aMin + m_sizeDelta;
    // The pivot is the local origin. In a parent 200 wide, anchors 0 to 1 and sizeDelta -20 give
    // width 180, and pivot 0.5 puts the left edge at -90.
    const Rect r(-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y);
    const glm::vec3 local(aMin + (aMax - aMin) * m_pivot + m_anchoredPosition, localPosition().z);
    if (local != localPosition())
        self.SetLocalPosition(local);
    // Read back from the transform, so the next check for outside moves compares with exactly what
    // it holds.
    m_appliedLocal = localPosition();
    const Transform* par = parent();
    m_layoutParent = par ? par->GetHandle() : Handle{};
    m_parentVersion = p ? p->m_rectVersion : 0;
    m_layoutValid = true;
    // A move alone leaves r equal and stops here, because children are placed by this rectangle
    // and not by its position. The version must rise before the loop, as the children compare it
    // to find themselves stale.
    if (r != m_rect) {
        m_rect = r;
        ++m_rectVersion;
        const bool wasInLayout = m_inLayout;
        m_inLayout = true; // children read this rectangle as it is now
        for (Transform* child : children())
            if (RectTransform* rc = Cast(child))
                rc->EnsureLayout();
        m_inLayout = wasInLayout;
    }
}

void RectTransform::MarkChanged()
{
    m_layoutValid = false;
    const bool wasInLayout = m_inLayout;
    // Lifted for this call, or a change made during a layout would return at the guard; the outer
    // layout's flag is restored afterwards.
    m_inLayout = false;
    EnsureLayout();
    m_inLayout = wasInLayout;
}

glm::vec2 RectTransform::anchoredPosition() const
{
    EnsureLayout();
    return m_anchoredPosition;
}

glm::vec3 RectTransform::anchoredPosition3D() const
{
    EnsureLayout();
    return {m_anchoredPosition, localPosition().z};
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - m_sizeDelta * m_pivot; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + m_sizeDelta * (glm::vec2(1.0f) - m_pivot); }

// The first EnsureLayout absorbs a pending Transform move under the old fields. Left until
// MarkChanged, that move would be measured against the new anchors, or in SetAnchoredPosition
// overwrite the value just set. The other setters rely on the same order.
void RectTransform::SetAnchorMin(const glm::vec2& v) { EnsureLayout(); m_anchorMin = v; MarkChanged(); }
void RectTransform::SetAnchorMax(const glm::vec2& v) { EnsureLayout(); m_anchorMax = v; MarkChanged(); }
void RectTransform::SetAnchors(const glm::vec2& min, const glm::vec2& max)
{
    EnsureLayout();
    m_anchorMin = min;
    m_anchorMax = max;
    MarkChanged();
}
void RectTransform::SetPivot(const glm::vec2& v) { EnsureLayout(); m_pivot = v; MarkChanged(); }
void RectTransform::SetAnchoredPosition(const glm::vec2& v) { EnsureLayout(); m_anchoredPosition = v; MarkChanged(); }
void RectTransform::SetSizeDelta(const glm::vec2& v) { EnsureLayout(); m_sizeDelta = v; MarkChanged(); }

void RectTransform::SetAnchoredPosition3D(const glm::vec3& v)
{
    EnsureLayout();
    m_anchoredPosition = glm::vec2(v);
    const glm::vec3 local = localPosition();
    if (local.z != v.z) {
        SetLocalPosition({local.x, local.y, v.z});
        // Recorded as applied, or the next layout would take the z change for an outside move and
        // recompute anchoredPosition from the old x and y.
        m_appliedLocal = localPosition();
    }
    MarkChanged();
}

void RectTransform::SetOffsetMin(const glm::vec2& v)
{
    EnsureLayout();
    // Moves one corner and keeps the opposite one. With size 100, pivot 0.5 and position 0,
    // offsetMin goes from -50 to -70 by size 120 and position -10; offsetMax stays at 50.
    const glm::vec2 offset = v - (m_anchoredPosition - m_sizeDelta * m_pivot);
    m_sizeDelta -= offset;
    m_anchoredPosition += offset * (glm::vec2(1.0f) - m_pivot);
    MarkChanged();
}

void RectTransform::SetOffsetMax(const glm::vec2& v)
{
    EnsureLayout();
    const glm::vec2 offset = v - (m_anchoredPosition + m_sizeDelta * (glm::vec2(1.0f) - m_pivot));
    m_sizeDelta += offset;
    m_anchoredPosition += offset * m_pivot;
    MarkChanged();
}

Rect RectTransform::rect() const
{
    EnsureLayout();
    return m_rect;
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const
{
    const Rect r = rect();
    return {glm::vec3(r.xMin(), r.yMin(), 0.0f), glm::vec3(r.xMin(), r.yMax(), 0.0f),
            glm::vec3(r.xMax(), r.yMax(), 0.0f), glm::vec3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const
{
    // Comes before the matrix is read, since the layout it triggers may move this transform.
    std::array<glm::vec3, 4> corners = GetLocalCorners();
    const glm::mat4& m = localToWorldMatrix();
    for (glm::vec3& c : corners)
        c = glm::vec3(m * glm::vec4(c, 1.0f));
    return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    EnsureLayout();
    const int a = static_cast<int>(axis);
    const glm::vec2 parentSize = ParentRectNow().size();
    // Takes off the span the anchors already give: in a parent 400 long, anchors 0.25 to 0.75 span
    // 200, so size 150 needs sizeDelta -50.
    m_sizeDelta[a] = size - parentSize[a] * (m_anchorMax[a] - m_anchorMin[a]);
    MarkChanged();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    EnsureLayout();
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    m_anchorMin[axis] = anchor;
    m_anchorMax[axis] = anchor;
    m_sizeDelta[axis] = size;
    // Measured from the edge to the pivot. For Right, inset 10, size 100 and pivot 0.5 give -60,
    // which leaves the right side at -10.
    m_anchoredPosition[axis] = end ? -inset - size * (1.0f - m_pivot[axis]) : inset + size * m_pivot[axis];
    MarkChanged();
}

RectTransform* RectTransform::Ensure(GameObject& go)
{
    if (RectTransform* rt = Cast(&go.transform()))
        return rt;
    World::Get().ReplaceTransform(go, std::make_unique<RectTransform>());
    RectTransform* rt = Cast(&go.transform());
    if (rt)
        rt->EnsureLayout(); // the old local position becomes the anchored position
    return rt;
}

RectTransform* RectTransform::Create(std::string name, Transform* parent)
{
    GameObject* go = GameObject::Create(std::move(name), parent);
    return go ? Ensure(*go) : nullptr;
}

} // namespace eng
