#pragma once
// BaseRaycaster: a raycaster module of the EventSystem. For each pointer event the
// EventSystem asks every enabled module to append its hits, then sorts them (see
// EventSystem::RaycastComparer) and targets the first. Modules register while enabled:
// a module that overrides OnEnable or OnDisable must call these.
#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

#include <climits>
#include <vector>

namespace eng {

class EventCamera;

class BaseRaycaster : public Behaviour {
public:
    ~BaseRaycaster() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
    // The camera its hits are seen through; nullptr for screen space.
    virtual EventCamera* eventCamera() const = 0;
    // Higher sorts first; modules without an opinion keep the lowest value.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }

    // The topmost raycaster among this object and its ancestors: hits of modules with
    // the same root are ordered by depth.
    BaseRaycaster* rootRaycaster() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    // Enabled modules, in the order they were enabled.
    static const std::vector<BaseRaycaster*>& GetRaycasters();

protected:
    BaseRaycaster() = default;
};

} // namespace eng
