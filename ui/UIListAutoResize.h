#pragma once
// UIListAutoResize: a list background that follows the width of its content every
// frame, never narrower than m_fXMinSize.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class RectTransform;
}

class UIListAutoResize : public eng::Behaviour {
public:
    eng::Ref<eng::RectTransform> m_holderList; // the list content
    eng::Ref<eng::RectTransform> m_rect;       // its own rectangle
    float m_fXMinSize = 450.0f;
    float m_fItemSize = 0.0f;
    float m_fExtra = 0.0f;

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Update() override;
};
