#pragma once
// TqDependBottles: the bottles this bottle depends on. While this bottle stands, the
// bottles in m_list are locked (no circle, a stop on them is a bad kick); a plank
// bridge may be pushed when this bottle is released.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

class TqBottle;
class TqBottleBridge;

class TqDependBottles : public eng::Behaviour {
public:
    std::vector<eng::Ref<TqBottle>> m_list;
    eng::Ref<TqBottleBridge> m_bridge;

    // Whether b is in m_list.
    bool Contains(const TqBottle* b) const;
    // With a bridge: its body loses all constraints and gets vel as an impulse.
    void PushBridge(const glm::vec3& vel);

    void Reflect(eng::Fields& f) override;
};
