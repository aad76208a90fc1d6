#pragma once
// TqLevelSlider: the level progress bar, the share of cleared objects between the
// numbers of the current and the next level. The fill follows the goal at once.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace eng {
class Image;
class TextGraphic;
} // namespace eng

class TqLevelSlider : public eng::Behaviour {
public:
    eng::Ref<eng::Image> m_slider;
    eng::Ref<eng::TextGraphic> m_currLevelText;
    eng::Ref<eng::TextGraphic> m_nextLevelText;
    float m_desiredAmount = 0.0f; // the level manager writes it directly too

    void ResetMe(int lvl);
    void SetCurrentLevel(int lvl);
    void SetDesiredAmount(float x) { m_desiredAmount = x; }
    // "{0}%" with the integer part of goal x 100.
    std::string GetPercentString() const;

    void Awake() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;

    float Fill() const { return m_fill; }

private:
    void SetFill(float amount);
    float m_fill = 0.0f; // mirrors the bar image, which may be missing
};
