#pragma once
// UIDiamondText: the diamond balance as "<sprite=0>" and a number. A gain counts up
// (by 10 while more than 15 remain, then by 1) with the "Coins" sound; a spend shows at
// once. Each change replays the text's enable-time pop.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace eng {
class TextGraphic;
}

class UIDiamondText : public eng::Behaviour {
public:
    static constexpr const char* DIAMOND_PREFIX = "<sprite=0><size=90%>{0}</size>";
    static constexpr const char* COINS_SOUND = "Coins";
    static constexpr int BIG_STEP = 10;
    static constexpr int SMALL_STEP_RANGE = 15; // at most this far from the balance: steps of 1
    static constexpr float SOUND_GAP = 0.5f;    // seconds since the last change before a sound

    eng::Ref<eng::TextGraphic> m_text;
    int m_diamond = -1;            // the balance last seen
    float m_timeSinceChanged = 0.0f;
    int m_currCoins = -1;          // the value shown
    bool m_dontCount = false;      // show changes at once

    static std::string GetPriceText(int price);

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Update() override;
    // The shown value has caught up with the balance.
    bool IsFinished() const;

private:
    void ShowValue();
};
