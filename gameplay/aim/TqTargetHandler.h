#pragma once
// TqTargetHandler: one target circle over a bottle, in screen space. It follows the
// screen projection of the bottle's aim point, answers the hit tests (normal, last
// bottle and perfect radii, read off three marker children) and plays its appearance.
// A circle is in use when it is active and holds a bottle.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace eng {
class CanvasGroup;
class GameObject;
class Image;
class Transform;
} // namespace eng

class TqBottle;

class TqTargetHandler : public eng::Behaviour {
public:
    // Appearance: the ring shrinks from this many times its size while fading in.
    static constexpr float APPEAR_SCALE = 2.0f;
    static constexpr float APPEAR_SPEED = 3.0f; // 1/3 s

    eng::Ref<eng::CanvasGroup> m_canvasGroup;
    eng::Ref<eng::Image> m_normalTargetCircle;
    eng::Ref<eng::Image> m_normalFillCircle;
    eng::Ref<eng::Image> m_perfectFillCircle;
    eng::Ref<eng::Transform> m_outsidePoint;
    eng::Ref<eng::Transform> m_insidePoint;
    eng::Ref<eng::Transform> m_perfectPoint;
    eng::Ref<eng::GameObject> m_perfectText;
    bool m_isLastBottle = false;
    float m_timer = 0.0f;
    eng::Ref<TqBottle> m_currentBottle;
    glm::vec3 m_orgScale{1.0f};

    TqBottle* Bottle() const;
    // Active and holding a bottle.
    bool IsInUse() const;

    void UpdateTargetPos();
    // Holds b (or nothing); the circle is active exactly when b is given.
    void SetCurrentBottle(TqBottle* b);
    void Ready();
    void Active();
    void ResetGlow();
    void Glow(bool isPerfect);
    void SetSizeFactor(float factor);
    void SetLastBottle();

    // Hit tests on a screen point; distances are measured in the screen plane.
    bool IsInTarget(const glm::vec3& pos) const;
    bool IsInPerfect(const glm::vec3& pos) const;
    // 0 inside the perfect radius, else distance / radius clamped to [0, 1].
    float GetDistanceFactor(const glm::vec3& pos) const;
    // No bottle, or the bottle does not contain the point.
    bool IsMissed(const glm::vec3& pos) const;
    float GetDistance() const;
    float GetOutsideDistance() const;
    float GetInsideDistance() const;
    float GetPerfectDistance() const;

    void Reflect(eng::Fields& f) override;

private:
    float DistanceTo(const glm::vec3& pos) const;
    float MarkerDistance(const eng::Ref<eng::Transform>& marker) const;
    eng::Routine OnActive();
    eng::Routine OnLastBottle();
    eng::Coroutine m_activeRoutine;
};
