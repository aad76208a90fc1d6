/*
 * Tests screen points against the object's own rectangle and exposes that rectangle for clipping,
 * reading it afresh on each call.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace eng {

ENG_REGISTER_COMPONENT(RectMask2D)

void RectMask2D::Awake() { RectTransform::Ensure(gameObject()); }

bool RectMask2D::IsRaycastLocationValid(const glm::vec2& screenPoint, const EventCamera* camera) const
{
    // A disabled mask must let every point through, or it would go on blocking input.
    if (!isActiveAndEnabled())
        return true;
    const RectTransform* rt = RectTransform::Cast(&transform());
    // Without a RectTransform the point passes, although clipRect() is then empty.
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, camera);
}

Rect RectMask2D::clipRect() const
{
    const RectTransform* rt = RectTransform::Cast(&transform());
    return rt ? rt->rect() : Rect{};
}

} // namespace eng
