/*
 * Moves a content rectangle by its anchored position, measuring content and viewport as boxes in
 * the view's local space. A left-button drag records its start in OnBeginDrag, and OnDrag places
 * the content relative to that start. LateUpdate runs the spring and inertia when no drag is on,
 * samples the velocity during one, and reports changes to listeners. CalculateOffset supplies the
 * correction that brings the content back to the view's edges, and it reads the cached bounds, so
 * UpdateBounds must run first after anything has moved or resized.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(ScrollRect)

void ScrollRect::Reflect(Fields& f)
{
    f.Field("content", m_content);
    f.Field("viewport", m_viewport);
    f.Field("horizontal", m_horizontal);
    f.Field("vertical", m_vertical);
    f.Field("movementType", m_movementType);
    f.Field("elasticity", m_elasticity);
    f.Field("inertia", m_inertia);
    f.Field("decelerationRate", m_decelerationRate);
}

// viewRect falls back to this object's own transform cast to a RectTransform, so one has to exist
// here.
void ScrollRect::Awake() { RectTransform::Ensure(gameObject()); }

void ScrollRect::OnDisable()
{
    // A drag flag left set would keep LateUpdate from running the spring and inertia after the
    // component is enabled again.
    m_dragging = false;
    m_velocity = glm::vec2(0.0f);
}

RectTransform* ScrollRect::content() const { return m_content.Get(); }
void ScrollRect::SetContent(RectTransform* rt) { m_content = rt; }
RectTransform* ScrollRect::viewport() const { return m_viewport.Get(); }
void ScrollRect::SetViewport(RectTransform* rt) { m_viewport = rt; }

RectTransform* ScrollRect::viewRect() const
{
    if (RectTransform* v = m_viewport.Get())
        return v;
    return RectTransform::Cast(&transform());
}

ScrollRect::Bounds2 ScrollRect::GetContentBounds() const
{
    const RectTransform* c = content();
    const RectTransform* view = viewRect();
    if (!c || !view)
        return {};
    const std::array<glm::vec3, 4> corners = c->GetWorldCorners();
    const glm::mat4 toView = view->worldToLocalMatrix();
    Bounds2 b;
    // Starting from inverted infinities lets the first corner set both ends. Taking all four
    // corners gives the enclosing box even when the content is rotated relative to the view.
    b.min = glm::vec2(INFINITY_F);
    b.max = glm::vec2(-INFINITY_F);
    for (const glm::vec3& w : corners) {
        const glm::vec2 p(toView * glm::vec4(w, 1.0f));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void ScrollRect::UpdateBounds()
{
    const RectTransform* view = viewRect();
    const RectTransform* c = content();
    if (!view)
        return;
    const Rect vr = view->rect();
    m_viewBounds = {vr.min(), vr.max()};
    m_contentBounds = GetContentBounds();
    if (!c)
        return;
    // Content smaller than the view behaves as if it filled the view, placed by its pivot.
    glm::vec2 size = m_contentBounds.size();
    glm::vec2 center = m_contentBounds.center();
    const glm::vec2 excess = m_viewBounds.size() - size;
    const glm::vec2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0.0f) {
            // Shifting the centre while growing the size keeps the pivot point in place. With a
            // view of 0..100 and content of 0..40 at pivot 0, excess is 60, the centre goes from
            // 20 to 50 and the box becomes 0..100, so no correction is asked for.
            center[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = m_viewBounds.size()[axis];
        }
    m_contentBounds = {center - size * 0.5f, center + size * 0.5f};
}

// Returns the move that closes any gap between content and view edges once delta is applied, or
// zero. With a view of 0..100, content of -50..200 and a delta of 70, the left edge lands at 20
// and the offset is -20. UpdateBounds pads small content to the view size, so gaps at both ends
// don't compete.
glm::vec2 ScrollRect::CalculateOffset(const glm::vec2& delta) const
{
    glm::vec2 offset(0.0f);
    if (m_movementType == MovementType::Unrestricted)
        return offset;
    const glm::vec2 min = m_contentBounds.min + delta;
    const glm::vec2 max = m_contentBounds.max + delta;
    if (m_horizontal) {
        const float maxOffset = m_viewBounds.max.x - max.x;
        const float minOffset = m_viewBounds.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (m_vertical) {
        const float maxOffset = m_viewBounds.max.y - max.y;
        const float minOffset = m_viewBounds.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Maps an overshoot to a damped distance with the same sign that approaches viewSize but doesn't
// exceed it. An overshoot of 100 in a view of 200 gives (1 - 1/1.275) * 200, about 43.
float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0.0f)
        return 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0.0f ? -1.0f : 1.0f);
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position)
{
    RectTransform* c = content();
    if (!c)
        return;
    const glm::vec2 current = c->anchoredPosition();
    // A locked axis keeps its present coordinate, whatever the drag or spring asked for.
    if (!m_horizontal)
        position.x = current.x;
    if (!m_vertical)
        position.y = current.y;
    if (position != current) {
        c->SetAnchoredPosition(position);
        // Later steps in the same frame, such as the change test in LateUpdate, need bounds that
        // match the new position.
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData)
{
    // Pressing stops gliding content at once, before any drag has begun.
    if (eventData.button == PointerEventData::InputButton::Left)
        m_velocity = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData)
{
    const RectTransform* view = viewRect();
    if (eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content() || !view)
        return;
    UpdateBounds();
    m_pointerStartLocalCursor = glm::vec2(0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position, eventData.pressEventCamera(),
                                                             m_pointerStartLocalCursor);
    // OnDrag adds the whole cursor travel to this start position instead of summing steps, so
    // clamping or rubber-banding in one event does not build up error in the next.
    m_contentStartPosition = content()->anchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData)
{
    if (eventData.button == PointerEventData::InputButton::Left)
        m_dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    const RectTransform* view = viewRect();
    if (!m_dragging || eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content() || !view)
        return;
    glm::vec2 cursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position, eventData.pressEventCamera(), cursor))
        return;
    UpdateBounds();
    glm::vec2 position = m_contentStartPosition + (cursor - m_pointerStartLocalCursor);
    const glm::vec2 offset = CalculateOffset(position - content()->anchoredPosition());
    // This puts the content exactly on the edge. Elastic then gives back a damped part of the
    // overshoot: dragged 100 past the left edge of a 200-wide view, offset is -100 and the content
    // rests about 43 past it.
    position += offset;
    if (m_movementType == MovementType::Elastic) {
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, m_viewBounds.size().x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, m_viewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate()
{
    RectTransform* c = content();
    if (!c)
        return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime;
    glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (dt > 0.0f) {
        if (!m_dragging && (offset != glm::vec2(0.0f) || m_velocity != glm::vec2(0.0f))) {
            glm::vec2 position = c->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                // The spring acts on an overstretched axis even with inertia off, while the other
                // axis may still be gliding.
                if (m_movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                    float speed = m_velocity[axis];
                    const float from = c->anchoredPosition()[axis];
                    position[axis] = SmoothDamp(from, from + offset[axis], speed, m_elasticity, INFINITY_F, dt);
                    if (std::fabs(speed) < 1.0f)
                        speed = 0.0f;
                    m_velocity[axis] = speed;
                } else if (m_inertia) {
                    // Raising the rate to dt makes the decay independent of frame rate: at 0.135,
                    // a speed of 1000 falls to about 367 after half a second and 135 after a full
                    // one, however many frames that takes.
                    m_velocity[axis] *= std::pow(m_decelerationRate, dt);
                    // Exponential decay would not settle by itself for a long time, and each tiny
                    // move would notify the listeners again.
                    if (std::fabs(m_velocity[axis]) < 1.0f)
                        m_velocity[axis] = 0.0f;
                    position[axis] += m_velocity[axis] * dt;
                } else {
                    m_velocity[axis] = 0.0f;
                }
            }
            if (m_movementType == MovementType::Clamped) {
                // The offset is measured again with the pending move included, so a fast glide
                // stops at the edge within this frame.
                offset = CalculateOffset(position - c->anchoredPosition());
                position += offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (m_dragging && m_inertia) {
            const glm::vec2 newVelocity = (c->anchoredPosition() - m_prevPosition) / dt;
            // Blending smooths uneven pointer input: a 0.02 s frame moves the velocity 20% towards
            // the new sample, and frames of 0.1 s or more take it whole. Holding still before
            // release therefore lets the throw die away.
            m_velocity = m_velocity + (newVelocity - m_velocity) * std::min(1.0f, dt * 10.0f);
        }
    }
    if (!(m_viewBounds == m_prevViewBounds) || !(m_contentBounds == m_prevContentBounds) ||
        c->anchoredPosition() != m_prevPosition) {
        m_onValueChanged.Invoke(normalizedPosition());
        // The previous values are stored after the callbacks, and after the velocity sample above
        // has used the old position.
        m_prevPosition = c->anchoredPosition();
        m_prevViewBounds = m_viewBounds;
        m_prevContentBounds = m_contentBounds;
    }
}

float ScrollRect::NormalizedOnAxis(int axis)
{
    UpdateBounds();
    const float contentSize = m_contentBounds.size()[axis];
    const float viewSize = m_viewBounds.size()[axis];
    // Content that fits has no scroll range, so the result is just one end or the other, and the
    // division below never sees a zero range.
    if (contentSize <= viewSize || std::fabs(contentSize - viewSize) < 1e-4f)
        return m_viewBounds.min[axis] > m_contentBounds.min[axis] ? 1.0f : 0.0f;
    // The result is not clamped. Content of 300 starting at -50 in a view of 0..100 gives 50 / 200
    // = 0.25, while content pulled past its start gives a negative value.
    return (m_viewBounds.min[axis] - m_contentBounds.min[axis]) / (contentSize - viewSize);
}

float ScrollRect::horizontalNormalizedPosition() { return NormalizedOnAxis(0); }
float ScrollRect::verticalNormalizedPosition() { return NormalizedOnAxis(1); }
glm::vec2 ScrollRect::normalizedPosition() { return {NormalizedOnAxis(0), NormalizedOnAxis(1)}; }

void ScrollRect::SetNormalizedPosition(const glm::vec2& p)
{
    SetNormalized(p.x, 0);
    SetNormalized(p.y, 1);
}

void ScrollRect::SetNormalized(float value, int axis)
{
    RectTransform* c = content();
    if (!c || !std::isfinite(value))
        return;
    UpdateBounds();
    const float hidden = m_contentBounds.size()[axis] - m_viewBounds.size()[axis];
    // This inverts NormalizedOnAxis: 0.25 with 200 hidden puts the content's low edge 50 below the
    // view's. The difference from the present edge is then added to the anchored position.
    const float contentMin = m_viewBounds.min[axis] - value * hidden;
    glm::vec2 anchored = c->anchoredPosition();
    const float target = anchored[axis] + contentMin - m_contentBounds.min[axis];
    if (std::fabs(anchored[axis] - target) > 0.01f) {
        anchored[axis] = target;
        c->SetAnchoredPosition(anchored);
        // Leftover speed would carry the content away from the position just set.
        m_velocity[axis] = 0.0f;
        UpdateBounds();
    }
}

} // namespace eng
