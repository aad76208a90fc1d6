#pragma once
// RadiusRaycastHandler: an optional raycaster module that runs every enabled
// RadiusRaycaster itself and hands the event system only the overall best hit: a touch
// really inside a control beats one in a margin, then the nearer control, then the
// canvas sorted on top. While it is active the radius raycasters do nothing on their own.
#include "engine/ui/BaseRaycaster.h"

#include <memory>
#include <vector>

class RadiusRaycaster;

// One raycaster's answer to one event.
class RadiusRaycasterResult {
public:
    eng::PointerEventData* m_eventData = nullptr;
    eng::Ref<RadiusRaycaster> m_rayCaster;
    std::vector<eng::RaycastResult> m_list;

    void Clear();
    // Negative puts a first.
    static int Compare(const RadiusRaycasterResult& a, const RadiusRaycasterResult& b);
};

class RadiusRaycastHandler : public eng::BaseRaycaster {
public:
    static constexpr int POOL_SIZE = 50;

    // The live handler; none at start.
    static inline eng::Ref<RadiusRaycastHandler> I;
    // A handler exists and takes part in raycasts (active and enabled).
    static bool IsActiveHandler();

    void Awake() override;
    void OnDestroy() override;

    void Raycast(eng::PointerEventData& eventData, std::vector<eng::RaycastResult>& resultAppendList) override;
    eng::EventCamera* eventCamera() const override { return nullptr; }

    void AddToList(RadiusRaycaster* r);
    void RemoveFromList(RadiusRaycaster* r);
    const std::vector<eng::Ref<RadiusRaycaster>>& enabledList() const { return m_enabledList; }
    size_t poolSize() const { return m_pool.size(); }

private:
    std::unique_ptr<RadiusRaycasterResult> Take();
    void Return(std::unique_ptr<RadiusRaycasterResult> r);

    std::vector<std::unique_ptr<RadiusRaycasterResult>> m_pool;
    std::vector<eng::Ref<RadiusRaycaster>> m_enabledList;
    std::vector<std::unique_ptr<RadiusRaycasterResult>> m_rayCasterResults;
};
