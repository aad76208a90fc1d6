#pragma once
// CameraSizeHelper: widens the camera's field of view on tall screens and narrows it on
// wide ones, so that the level fits every portrait aspect.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Camera;
}

class CameraSizeHelper : public eng::Behaviour {
public:
    static constexpr float BASE_ASPECT = 0.5625f;     // 9 : 16
    static constexpr float TALL_RANGE = 0.10044643f;  // to about 9 : 19.5
    static constexpr float WIDE_RANGE = 0.1875f;      // to 3 : 4

    // The watched screen size (-1: not seen yet), as the screen-size watchers keep it.
    int m_nLastScreenWith = -1;
    int m_nLastScreenHeight = -1;
    float m_baseSize = 60.0f;
    float m_factor = 10.0f;
    eng::Ref<eng::Camera> m_camera; // found on the object when first needed

    // The field of view for a width / height aspect.
    float FieldOfViewFor(float aspect) const;

    // Called when the screen size changed.
    virtual void OnResize();
    // Forgets the size, so that the next pass resizes again.
    void ResetMe();

    void OnOverlay() override;
    void Reflect(eng::Fields& f) override;
};
