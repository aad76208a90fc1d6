/*
 * Derives a hit's validity and a pointer's cameras from its raycast records, asking the recorded
 * module on each call and keeping no camera here.
 */
#include "engine/ui/PointerEventData.h"

#include "engine/core/GameObject.h"
#include "engine/ui/BaseRaycaster.h"

namespace eng {

bool RaycastResult::isValid() const { return gameObject && module; }

EventCamera* PointerEventData::enterEventCamera() const
{
    // No module gives a null camera, which is also the value for screen space.
    const BaseRaycaster* m = pointerCurrentRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

EventCamera* PointerEventData::pressEventCamera() const
{
    const BaseRaycaster* m = pointerPressRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

} // namespace eng
