#pragma once
// TqEnvironmentBar: the map progress bar shown after a win on the first two maps. It
// fills by one fifteenth per won level and shows the new-map label when full.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace eng {
class GameObject;
class Image;
} // namespace eng

class TqEnvironmentBar : public eng::Behaviour {
public:
    static constexpr float START_DELAY = 0.45f; // seconds before the fill moves
    static constexpr float FILL_SPEED = 0.25f;  // per second
    static constexpr float DONE = 0.001f;       // fill within this of the goal is finished
    static constexpr float FULL = 0.999f;
    static constexpr int SECOND_MAP_LEVEL = 15; // first level index of the second map

    eng::Ref<eng::Image> m_slider;
    eng::Ref<eng::Image> m_sliderGlow;
    eng::Ref<eng::GameObject> m_newEnvironmentText;
    float m_desiredAmount = 0.0f;
    eng::Ref<eng::Image> m_pic;
    float m_stateTimer = 0.0f;
    std::string m_officeIcon; // sprite of the second map

    void SetDesiredAmount(float amount, bool reset);
    bool IsFinished() const;
    float Fill() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;

private:
    void SetFill(float amount);
    float m_fill = 0.0f; // mirrors the bar image, which may be missing
};
