#pragma once
// UIFadeIn: fades its canvas group in from transparent each time the object is enabled.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class CanvasGroup;
}

class UIFadeIn : public eng::Behaviour {
public:
    static constexpr float FADE_IN_SPEED = 5.0f; // alpha per second

    eng::Ref<eng::CanvasGroup> m_canvasGroup;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    void Update() override;
};
