#pragma once
// CanvasGroup: alpha, interactivity and raycast blocking for a whole subtree. Enabled
// groups combine from an element up through its ancestors (alphas multiply; any group
// that is not interactable or does not block raycasts switches that off below it);
// a group with ignoreParentGroups ends the walk at itself.
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace eng {

class CanvasGroup final : public Behaviour, public ICanvasRaycastFilter {
public:
    void Reflect(Fields& f) override;

    float alpha() const { return m_alpha; }
    void SetAlpha(float a); // clamped to [0, 1]
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_blocksRaycasts = on; }
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { m_ignoreParentGroups = on; }

    // This group's own vote; Graphic::Raycast combines the groups above a graphic.
    bool IsRaycastLocationValid(const glm::vec2& screenPoint, const EventCamera* camera) const override;

    // Combined values at an element, through the enabled groups on it and its ancestors.
    static float GetAlpha(const Transform& t);
    static bool AllowsInteraction(const Transform& t);
    static bool AllowsRaycasts(const Transform& t);

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

} // namespace eng
