/*
 * Combines the enabled canvas groups above an element into one alpha and two yes/no answers. The
 * static queries hand a callback to a shared walk that climbs from the given transform through its
 * parents. Nothing is cached, so a changed group counts at the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

#include <typeinfo>

namespace eng {

ENG_REGISTER_COMPONENT(CanvasGroup)

namespace {
float Clamp01Safe(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; } // NaN gives 0

// Calls fn for every enabled group on t and its ancestors until one ignores its parents.
template <class F> void ForGroups(const Transform& t, F&& fn)
{
    for (const Transform* p = &t; p; p = p->parent())
        for (const auto& owned : p->gameObject().components()) {
            if (typeid(*owned) != typeid(CanvasGroup)) // final: an exact test, cheaper than dynamic_cast
                continue;
            const auto& g = static_cast<const CanvasGroup&>(*owned);
            if (!g.enabled())
                continue;
            // The group votes before its ignoreParentGroups is looked at, so its own value still
            // counts. With alpha 0.5 here and 0.4 on a parent the result is 0.2, or 0.5 if this
            // group ignores its parents.
            if (!fn(g) || g.ignoreParentGroups())
                return;
        }
}
} // namespace

void CanvasGroup::Reflect(Fields& f)
{
    f.Field("alpha", m_alpha);
    f.Field("interactable", m_interactable);
    f.Field("blocksRaycasts", m_blocksRaycasts);
    f.Field("ignoreParentGroups", m_ignoreParentGroups);
    m_alpha = Clamp01Safe(m_alpha);
}

void CanvasGroup::SetAlpha(float a) { m_alpha = Clamp01Safe(a); }

bool CanvasGroup::IsRaycastLocationValid(const glm::vec2&, const EventCamera*) const { return m_blocksRaycasts; }

float CanvasGroup::GetAlpha(const Transform& t)
{
    float alpha = 1.0f;
    ForGroups(t, [&](const CanvasGroup& g) {
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const Transform& t)
{
    bool allowed = true;
    // One refusal settles the answer, so returning it ends the walk there.
    ForGroups(t, [&](const CanvasGroup& g) {
        allowed = g.interactable();
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const Transform& t)
{
    bool allowed = true;
    ForGroups(t, [&](const CanvasGroup& g) {
        allowed = g.blocksRaycasts();
        return allowed;
    });
    return allowed;
}

} // namespace eng
