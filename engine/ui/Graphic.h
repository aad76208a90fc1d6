#pragma once
// Graphic: the base of everything drawn on a canvas (images, texts). It holds the
// colour, the raycast-target switch and the hit filter, and gets its depth (drawing
// order on its canvas; -1 when not drawn) from the GraphicRegistry. Drawing itself
// belongs to the renderer, which reads the values here and visualVersion() to know
// when to rebuild.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class Canvas;
class EventCamera;
class RectTransform;

// A component that may veto a raycast at a screen point for the graphics below it
// (canvas groups that do not block raycasts, masks).
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(const glm::vec2& screenPoint, const EventCamera* camera) const = 0;
};

class Graphic : public Behaviour {
public:
    void Reflect(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Graphic() override;

    const glm::vec4& color() const { return m_color; }
    void SetColor(const glm::vec4& c);
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on) { m_raycastTarget = on; }

    // Drawing order on its canvas: higher is drawn later, on top; -1 when not drawn.
    int depth() const;
    // The nearest enabled canvas on this object or an ancestor.
    Canvas* canvas() const;
    RectTransform* rectTransform() const;

    // The hit filter: false when inactive, or when a filter on this object or an ancestor
    // rejects the point (a canvas group that does not block raycasts, a mask). The walk
    // stops at a canvas with overrideSorting; a canvas group with ignoreParentGroups
    // hides the groups above it. The caller has already tested the rectangle.
    virtual bool Raycast(const glm::vec2& screenPoint, const EventCamera* camera) const;

    // A colour applied on top of color() by transitions (a button's tint, a toggle's
    // check mark fade), as the renderer's per-element colour.
    const glm::vec4& tint() const { return m_tint; }
    void SetTint(const glm::vec4& tint);
    // Product of the alphas of the canvas groups above.
    float inheritedAlpha() const;
    // What is drawn: color x tint, alpha x inheritedAlpha.
    glm::vec4 drawColor() const;

    // Bumped on every change that alters the drawn result.
    uint32_t visualVersion() const { return m_visualVersion; }
    void SetVerticesDirty() { ++m_visualVersion; }

protected:
    Graphic() = default;

private:
    friend class GraphicRegistry;
    glm::vec4 m_color{1.0f};
    bool m_raycastTarget = true;
    glm::vec4 m_tint{1.0f};
    int m_depth = -1;
    uint32_t m_visualVersion = 1;
};

} // namespace eng
