/*
 * Keeps a drawable element listed in the GraphicRegistry while it is enabled, and answers
 * questions that depend on its ancestors: its canvas, its inherited alpha and whether a screen
 * point may hit it. Changes to colour or tint bump the visual version, while depth is read back
 * from the registry's numbering.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Graphic::Reflect(Fields& f)
{
    f.Field("color", m_color);
    f.Field("raycastTarget", m_raycastTarget);
    // Reflect is given the members themselves, past the setters, so the version is bumped here
    // whether or not a value changed.
    SetVerticesDirty();
}

void Graphic::Awake() { RectTransform::Ensure(gameObject()); }
void Graphic::OnEnable() { GraphicRegistry::Register(this); }
void Graphic::OnDisable() { GraphicRegistry::Unregister(this); }
void Graphic::OnDestroy() { GraphicRegistry::Unregister(this); }
// The registry holds raw pointers, so the entry must be gone before the memory is. Unregistering a
// graphic that is no longer listed removes nothing.
Graphic::~Graphic() { GraphicRegistry::Unregister(this); }

void Graphic::SetColor(const glm::vec4& c)
{
    if (c == m_color)
        return;
    m_color = c;
    SetVerticesDirty();
}

void Graphic::SetTint(const glm::vec4& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    SetVerticesDirty();
}

int Graphic::depth() const
{
    // May run a whole draw-order pass, which renumbers every registered graphic.
    GraphicRegistry::UpdateIfNeeded();
    return m_depth;
}

Canvas* Graphic::canvas() const { return Canvas::Find(transform()); }

RectTransform* Graphic::rectTransform() const { return RectTransform::Cast(&transform()); }

float Graphic::inheritedAlpha() const { return CanvasGroup::GetAlpha(transform()); }

glm::vec4 Graphic::drawColor() const
{
    glm::vec4 c = m_color * m_tint;
    c.a *= inheritedAlpha();
    return c;
}

bool Graphic::Raycast(const glm::vec2& screenPoint, const EventCamera* camera) const
{
    if (!isActiveAndEnabled())
        return false;
    bool ignoreParentGroups = false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        bool stopHere = false;
        for (const auto& owned : t->gameObject().components()) {
            const Component* c = owned.get();
            // Only noted here: the remaining filters on this object are still asked before the
            // walk ends.
            if (const auto* canvas = dynamic_cast<const Canvas*>(c); canvas && canvas->enabled() && canvas->overrideSorting())
                stopHere = true;
            const auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(c);
            if (!filter)
                continue;
            if (const auto* group = dynamic_cast<const CanvasGroup*>(c)) {
                // The group that sets ignoreParentGroups is still asked itself. Later groups are
                // skipped, but filters that are not canvas groups keep their veto.
                if (!group->enabled() || ignoreParentGroups)
                    continue;
                if (group->ignoreParentGroups())
                    ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, camera))
                return false;
        }
        if (stopHere)
            break;
    }
    return true;
}

} // namespace eng
