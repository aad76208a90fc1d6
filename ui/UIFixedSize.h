#pragma once
// UIFixedSize: fits any icon into the same box without distortion. When enabled, if the
// image shows another sprite than the one last fitted, a wide sprite keeps the full
// width of the initial scale and shrinks in height, a tall one the reverse.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>

namespace eng {
class Image;
class RectTransform;
} // namespace eng

class UIFixedSize : public eng::Behaviour {
public:
    eng::Ref<eng::Image> m_image;
    eng::Ref<eng::RectTransform> m_transform;
    glm::vec3 m_vOrgScale{1.0f};
    std::string m_overrideSprite; // the sprite last fitted

    void Awake() override;
    void OnEnable() override;
    // Refits after the shown sprite changed; sprites of unknown size are left alone.
    void UpdateSize();
};
