#pragma once
// UIMovHelper: a page element that slides between its shown position (where it stands
// when created) and a hidden one (the shown position plus the local position of a child
// named "markerOut", if any). Its page drives it: OnUpdate once a frame, Show/Reset when
// the page is enabled or disabled.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

class UIMovHelper : public eng::Behaviour {
public:
    static constexpr const char* MARKER_OUT = "markerOut";

    bool m_bHide = false;
    float m_fTransitionFactor = 0.0f;   // 0 hidden, 1 shown
    float m_fVelocity = 0.0f;
    float m_fSmoothDampTime = 0.25f;
    float m_fMaxSpeed = 1000.0f;        // kept for data; the motion has no speed limit
    glm::vec3 m_vOrgPosition{0.0f};     // shown local position
    glm::vec3 m_vOrgHidePosition{0.0f}; // hidden local position
    glm::vec3 m_dir{1.0f};              // component-wise factor on the hidden position
    bool m_bSetUp = false;

    void Reflect(eng::Fields& f) override;
    void Awake() override;

    void OnUpdate();
    // Jumps to the hidden position.
    void Reset();
    void Show(bool bShow) { m_bHide = !bShow; }
    bool IsShowing() const { return !m_bHide; }
    glm::vec3 GetOrgHidePosition() const { return m_vOrgHidePosition * m_dir; }
    glm::vec3 Dir() const { return m_dir; }
    void SetDir(const glm::vec3& d) { m_dir = d; }

    // Records the shown and hidden positions once (also on first use before Awake).
    void SetUpPositions();
};

// Critically damped step of a 0..1 factor with the engine's smooth-damp; a smoothing
// time of 0 or less (a time scale of 0) lands on the target at once, since a paused
// frame has no delta time to move by.
float UISmoothFactor(float current, float target, float& velocity, float smoothTime);
// A slide's shown position (the element's own) and hidden position (offset by its
// child "markerOut", when it has one), read after bringing the layout up to date.
void ReadSlidePositions(eng::Transform& element, glm::vec3& shown, glm::vec3& hidden);
