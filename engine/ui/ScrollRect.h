/*
 * Declares a scrolling component whose pointer handlers and per-frame update share one set of
 * drag, velocity and bounds state. Handlers set the drag flag and move the content, and LateUpdate
 * uses that flag to choose between measuring velocity and applying it. Position queries and
 * setters refresh the cached bounds themselves, so callers need no preparation.
 */
#pragma once
// ScrollRect: a content rectangle dragged inside a viewport, with inertia after the
// drag and, for Elastic movement, a spring back when pulled past an end (Clamped never
// lets it pass). Time is unscaled, so lists scroll the same in slow motion.
// normalizedPosition runs from 0 (content's left/bottom end shown) to 1 (right/top).
#include "engine/core/Component.h"
#include "engine/ui/CallbackList.h"
#include "engine/ui/EventInterfaces.h"

#include <glm/glm.hpp>

namespace eng {

class RectTransform;

// Unrestricted turns edge correction off, Elastic gives back part of it during a drag and springs
// home afterwards, and Clamped applies it in full.
enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect final : public Behaviour,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
public:
    void Reflect(Fields& f) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

    RectTransform* content() const;
    void SetContent(RectTransform* rt);
    // The viewport; the scroll view's own rectangle when none is set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* rt);
    RectTransform* viewRect() const;

    bool horizontal() const { return m_horizontal; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    bool vertical() const { return m_vertical; }
    void SetVertical(bool on) { m_vertical = on; }
    MovementType movementType() const { return m_movementType; }
    void SetMovementType(MovementType m) { m_movementType = m; }
    float elasticity() const { return m_elasticity; }
    void SetElasticity(float e) { m_elasticity = e; }
    bool inertia() const { return m_inertia; }
    void SetInertia(bool on) { m_inertia = on; }
    // Share of the velocity left after one second.
    float decelerationRate() const { return m_decelerationRate; }
    void SetDecelerationRate(float r) { m_decelerationRate = r; }

    glm::vec2 velocity() const { return m_velocity; }
    // The value is in anchored units per second and is used by the next LateUpdate outside a drag.
    // With inertia off, it is cleared there without moving an axis that is not springing back.
    void SetVelocity(const glm::vec2& v) { m_velocity = v; }
    void StopMovement() { m_velocity = glm::vec2(0.0f); }
    bool isDragging() const { return m_dragging; }

    // Not const, because reading it recomputes the bounds.
    glm::vec2 normalizedPosition();
    void SetNormalizedPosition(const glm::vec2& p);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

    CallbackList<glm::vec2>& onValueChanged() { return m_onValueChanged; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    // An axis-aligned box in the view's local space. Its exact comparison lets LateUpdate notice a
    // resize even when the content's position has not changed.
    struct Bounds2 {
        glm::vec2 min{0.0f}, max{0.0f};
        glm::vec2 size() const { return max - min; }
        glm::vec2 center() const { return (min + max) * 0.5f; }
        bool operator==(const Bounds2&) const = default;
    };
    void UpdateBounds();
    Bounds2 GetContentBounds() const;
    glm::vec2 CalculateOffset(const glm::vec2& delta) const;
    void SetContentAnchoredPosition(glm::vec2 position);
    void SetNormalized(float value, int axis);
    float NormalizedOnAxis(int axis);
    static float RubberDelta(float overStretching, float viewSize);

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    // Smoothing time passed to SmoothDamp for the spring back, so smaller values return faster.
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    CallbackList<glm::vec2> m_onValueChanged;

    glm::vec2 m_velocity{0.0f};
    bool m_dragging = false;
    glm::vec2 m_pointerStartLocalCursor{0.0f};
    // Both start values are fixed for the length of a drag and only mean something while
    // m_dragging is set.
    glm::vec2 m_contentStartPosition{0.0f};
    Bounds2 m_viewBounds, m_contentBounds, m_prevViewBounds, m_prevContentBounds;
    // The position at the last LateUpdate check, serving both as the base for drag velocity and as
    // the test for onValueChanged.
    glm::vec2 m_prevPosition{0.0f};
};

} // namespace eng
