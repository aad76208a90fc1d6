#pragma once
// UISnapItem: an item of a snapping scroll list. The list marks the current item and
// may scale the items; the item counts how long it has been the current one.
#include "app/PreSet.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace eng {
class RectTransform;
class Transform;
} // namespace eng

class UISnapItem : public Pz::PreSet {
public:
    int m_nID = -1;
    eng::Ref<eng::RectTransform> m_rectTM;
    eng::Ref<eng::Transform> m_TM;
    bool m_isCurrItem = false;     // set by the list
    float m_scaleFactor = 1.0f;    // set by the list
    glm::vec3 m_orgScale{1.0f};
    float m_timeSinceSelected = 0.0f;

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void SetUp(bool editor) override;
    void Update() override;

    float GetTimeSinceSelected() const { return m_timeSinceSelected; }
};
