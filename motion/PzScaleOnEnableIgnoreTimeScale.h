#pragma once
// PzScaleOnEnableIgnoreTimeScale: the scale pop for moments of slow motion. It runs after
// the frame's animation and advances by the fixed physics step every frame, so the time
// scale does not stretch it; when the delay ends it plays its effect, if it has one.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

class CombineEffect;

namespace Pz {

class PzScaleOnEnableIgnoreTimeScale : public eng::Behaviour {
public:
    float m_scaleAmp = 0.4f;
    float m_delayTimer = 0.0f;
    eng::Ref<CombineEffect> m_effect; // optional
    float m_timer = 0.0f;
    glm::vec3 m_orgScale{1.0f};

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    bool IsFnished() const { return m_timer >= 1.0f; }
};

} // namespace Pz
