#pragma once
// DailyRewardNode: one gift day's cell on the daily gift page: day label, picture, what
// it gives, and the claimed / current frames.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class Image;
class TextGraphic;
} // namespace eng

class DailyRewardNode : public eng::Behaviour {
public:
    int m_id = 0; // gift day, 1-based, set by the page
    eng::Ref<eng::Image> m_frame;
    eng::Ref<eng::TextGraphic> m_dayText;
    eng::Ref<eng::TextGraphic> m_typeText;
    eng::Ref<eng::Image> m_pic;
    eng::Ref<eng::GameObject> m_claimedFrame;
    eng::Ref<eng::GameObject> m_currentFrame;

    void Reflect(eng::Fields& f) override;

    // Earlier days show as claimed, `day` itself as current.
    void SetDay(int day);
};
