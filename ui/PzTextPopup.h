#pragma once
// PzTextPopup: a short floating text (the score and praise shown when a cap is hit). On
// a screen-space canvas its position is in screen pixels. Shown, it grows from nothing
// to full size in 0.1 s, rises while it stays opaque for half a second, fades out by
// one second and then switches itself off (free again for its pool).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>

namespace eng {
class TextGraphic;
}

namespace Pz {

class PzTextPopup : public eng::Behaviour {
public:
    eng::Ref<eng::TextGraphic> m_text; // the text of its first child when not set
    glm::vec4 m_color{1.0f};
    float m_stateTimer = 0.0f;         // seconds since it became visible
    float m_speed = 1.0f;              // rise speed factor
    float m_delayTimer = -1.0f;        // seconds left before it shows

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnValidate() override;
    void Update() override;

    void ShowText(const glm::vec3& pos, const std::string& text, const glm::vec4& c, float speed, float delay);
    // Keeps the text's current colour.
    void ShowText(const glm::vec3& pos, const std::string& text, float speed, float delay);
    // Neither moves nor rescales.
    void ShowText(const std::string& text, const glm::vec4& c, float speed, float delay);
    // Waits delay seconds, then switches the pop-up on.
    eng::Routine OnShow(float delay);

private:
    void FindText();
    void Begin(const std::string& text, const glm::vec4& c, float speed, float delay);
};

} // namespace Pz
