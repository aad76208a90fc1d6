#pragma once
// TqTUTHand: the tutorial hand. It plays a one-shot tap animation with an instruction;
// the aim marker takes the end of the animation as the player's tap.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace eng {
class Animation;
class TextGraphic;
class Transform;
} // namespace eng

class TqTUTHand : public eng::Behaviour {
public:
    static constexpr const char* H_TEXT = "Tap to stop X axis";
    static constexpr const char* V_TEXT = "Swipe follow ARROW to stop Y axis";
    static constexpr const char* V_TEXT2 = "Tap to stop Y axis";
    static constexpr float MAX_DIS = 150.0f;
    static constexpr const char* TAP_CLIP = "HandAnimNoLoop";

    eng::Ref<eng::Transform> m_hand;
    eng::Ref<eng::TextGraphic> m_tutText;
    eng::Ref<eng::Animation> m_anim;
    bool m_isHozTUT = false;
    glm::vec3 m_orgHandPos{0.0f};
    float m_timer = 0.0f;

    // Restarts the tap animation with the instruction for the X (isHoz) or the Y stop.
    void SetTUT(bool isHoz);
    // The tap animation is not playing (also true without an animation player).
    bool IsFinished() const;

    void Reflect(eng::Fields& f) override;
};
