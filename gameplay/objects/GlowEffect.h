#pragma once
// GlowEffect: a slowly turning, pulsing glow image behind a reward.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace eng {
class Image;
}

class GlowEffect : public eng::Behaviour {
public:
    eng::Ref<eng::Image> m_image;
    glm::vec3 m_orgScale{1.0f};
    glm::vec4 m_glowCol{1.0f};

    void Awake() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;
};
