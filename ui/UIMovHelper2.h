#pragma once
// UIMovHelper2: the self-driven variant of UIMovHelper. It slides between its shown
// position and the hidden one ("markerOut" child) every frame on its own; nothing in
// the page calls it.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

class UIMovHelper2 : public eng::Behaviour {
public:
    bool m_bHide = false;
    float m_fTransitionFactor = 0.0f;
    float m_fVelocity = 0.0f;
    float m_fSmoothDampTime = 0.25f;
    float m_fMaxSpeed = 1000.0f;
    glm::vec3 m_vOrgPosition{0.0f};
    glm::vec3 m_vOrgHidePosition{0.0f};
    bool m_bSetUp = false;

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Update() override;

    void Reset();
    void Show(bool bShow) { m_bHide = !bShow; }
    bool IsShowing() const { return !m_bHide; }

private:
    void SetUpPositions();
};
