#pragma once
// FireModeBehaviour: wobbles the fever decoration. After 5 s at rest it swings about
// its local z axis, the swing dying out over 2 s; then it rests again (a 7 s cycle).
#include "engine/core/Component.h"

namespace eng {
class Fields;
}

class FireModeBehaviour : public eng::Behaviour {
public:
    static constexpr float fff = 5.0f;     // seconds of rest before a wobble
    static constexpr float CYCLE = 7.0f;   // the timer restarts here
    static constexpr float AMPLITUDE = 15.0f; // degrees
    static constexpr float SWINGS = 12.5f; // half turns of the sine over the wobble

    float m_timer = 0.0f;

    void OnEnable() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;
};
