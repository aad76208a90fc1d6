#pragma once
// LifeHandler: the life display. Three images mark lost lives; OnLoseLife shows the
// mark for the life that goes.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Image;
}

class LifeHandler : public eng::Behaviour {
public:
    eng::Ref<eng::Image> m_life01;
    eng::Ref<eng::Image> m_life02;
    eng::Ref<eng::Image> m_life03;

    // life >= 1: shows m_life02 for 2, m_life03 for 3, m_life01 for any other value.
    void OnLoseLife(int life);
    // All three marks are shown.
    bool IsFinished() const;

    void Awake() override;
    void Reflect(eng::Fields& f) override;
};
