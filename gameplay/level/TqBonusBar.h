#pragma once
// TqBonusBar: the strike bar. Consecutive accepted kicks fill it; the second one fills
// it completely and, once the fill has arrived, switches double points on (the "x2"
// label being shown is that state). A single kick drains away slowly; a miss or a long
// wait ends the run (GoDown).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class Image;
} // namespace eng

class TqBonusBar : public eng::Behaviour {
public:
    static constexpr float STRIKE_STEP = 0.5f;    // fill per accepted kick
    static constexpr float EASE_SHARE = 0.045f;   // share of the gap covered per frame (one strike)
    static constexpr float RISE_SPEED = 1.5f;     // per second, two strikes or more
    static constexpr float DRAIN_SPEED = 0.075f;  // per second, a single strike running out
    static constexpr float FALL_SPEED = 1.5f;     // per second, outside a strike run
    static constexpr float GLOW_FADE_SPEED = 1.0f;

    eng::Ref<eng::Image> m_slider;
    eng::Ref<eng::Image> m_sliderGlow;
    eng::Ref<eng::GameObject> m_x2PointText;
    bool m_isGoUp = false;
    float m_desiredAmount = 0.0f;
    float m_stateTimer = 0.0f;
    eng::Ref<eng::GameObject> m_holder;
    int m_strikeCount = 0;

    void IncreaseStrike();
    void AddDesiredAmount(float add);
    void GoDown();
    // The "x2" label is shown in the hierarchy: a hidden bar never reports it.
    bool IsDoublePointActived() const;
    bool IsFinished() const;

    float Fill() const;

    void Start() override;
    void Awake() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;

private:
    void SetFill(float amount);
    void SetGlowAlpha(float alpha);
    float GlowAlpha() const;
    float m_fill = 0.0f; // mirrors the bar image, which may be missing
};
