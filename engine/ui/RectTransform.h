#pragma once
// RectTransform: a Transform that places a rectangle inside its parent's rectangle by
// anchors (fractions of the parent rectangle), a pivot (fraction of its own), the pivot's
// offset from the anchor point (anchoredPosition) and the size beyond the anchors'
// span (sizeDelta). The local position's x and y follow from those and the parent's
// rectangle; a canvas root's rectangle is the screen in canvas units, so on an overlay
// canvas world positions are screen pixels from the bottom-left.
//
// Layout is kept in step eagerly when a field of this rectangle or of a parent changes,
// and lazily (at the next read of any rectangle value, and every frame for all
// canvases) when the hierarchy changed or the local position was written through the
// Transform interface. Such a write moves anchoredPosition by the same amount, so
// `transform().SetPosition(screenPoint)` places an element at a screen point and stays.
#include "engine/core/Transform.h"
#include "engine/ui/Rect.h"

#include <array>
#include <string>
#include <typeinfo>

namespace eng {

class Canvas;
class GameObject;

class RectTransform final : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() { m_countPositionWrites = true; }
    const char* TypeName() const override { return "RectTransform"; }
    // "position" contributes only its z: x and y come from anchoredPosition.
    void Reflect(Fields& f) override;
    // The engine calls a Transform's OnEnable first of all hooks when its object goes
    // live (a loaded scene, an Instantiate under a parent): layout is brought up to date
    // then, so that the object's own Awake and OnEnable read placed rectangles.
    void OnEnable() override;

    glm::vec2 anchorMin() const { return m_anchorMin; }
    glm::vec2 anchorMax() const { return m_anchorMax; }
    glm::vec2 pivot() const { return m_pivot; }
    glm::vec2 anchoredPosition() const;
    glm::vec3 anchoredPosition3D() const;
    glm::vec2 sizeDelta() const { return m_sizeDelta; }
    // Lower-left corner relative to the lower-left anchor, upper-right to the upper-right.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetAnchorMin(const glm::vec2& v);
    void SetAnchorMax(const glm::vec2& v);
    void SetAnchors(const glm::vec2& min, const glm::vec2& max);
    void SetPivot(const glm::vec2& v);
    void SetAnchoredPosition(const glm::vec2& v);
    void SetAnchoredPosition3D(const glm::vec3& v);
    void SetSizeDelta(const glm::vec2& v);
    void SetOffsetMin(const glm::vec2& v);
    void SetOffsetMax(const glm::vec2& v);

    // The rectangle in local space: the pivot is at (0, 0).
    Rect rect() const;
    // Corners bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetLocalCorners() const;
    std::array<glm::vec3, 4> GetWorldCorners() const;

    // Sets sizeDelta so that the rectangle is `size` long on that axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors both ends of an axis to one parent edge, `inset` away from it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Brings this rectangle (and its parents) up to date now.
    void ForceUpdateRectTransforms() { EnsureLayout(); }

    // The parent as a RectTransform, or nullptr (then the parent rectangle is a point at
    // the parent's origin and anchors have no effect).
    RectTransform* parentRect() const;
    // Changes whenever rect() changes (for renderers and layout caches).
    uint32_t rectVersion() const { EnsureLayout(); return m_rectVersion; }

    // The transform as a RectTransform, or nullptr. An exact type test (the class is
    // final): layout passes call it for every node, where a dynamic_cast would dominate.
    static RectTransform* Cast(Transform* t)
    {
        return t && typeid(*t) == typeid(RectTransform) ? static_cast<RectTransform*>(t) : nullptr;
    }
    static const RectTransform* Cast(const Transform* t)
    {
        return t && typeid(*t) == typeid(RectTransform) ? static_cast<const RectTransform*>(t) : nullptr;
    }

    // The object's RectTransform, swapping a plain Transform for one (pose and children
    // kept) when needed.
    static RectTransform* Ensure(GameObject& go);
    // A new active object with a RectTransform.
    static RectTransform* Create(std::string name, Transform* parent = nullptr);

private:
    friend class Canvas;
    // A whole-tree pass (Canvas::ForceUpdateCanvases) visits parents before children and
    // runs no other code, so each rectangle needs checking only once in it.
    static void BeginPass();
    static void EndPass();
    void EnsureLayout() const;
    void Apply() const;
    void MarkChanged();
    glm::vec2 ReferencePoint(const Rect& parentRect) const;
    Rect ParentRectNow() const;

    glm::vec2 m_anchorMin{0.5f};
    glm::vec2 m_anchorMax{0.5f};
    glm::vec2 m_pivot{0.5f};
    glm::vec2 m_anchoredPosition{0.0f};
    glm::vec2 m_sizeDelta{100.0f};

    // Layout cache: what the last layout saw and wrote.
    mutable Rect m_rect;
    mutable uint32_t m_rectVersion = 1;
    mutable glm::vec3 m_appliedLocal{0.0f};
    mutable Handle m_layoutParent;
    mutable uint32_t m_parentVersion = 0;
    mutable bool m_layoutValid = false;
    mutable bool m_inLayout = false;
    mutable uint32_t m_pass = 0;
    Ref<Canvas> m_driver; // the root canvas that sets this rectangle from the screen
};

} // namespace eng
