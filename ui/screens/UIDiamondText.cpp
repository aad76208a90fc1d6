/*
 * Polls the diamond balance and lets the shown number chase it. Three values take part: the
 * balance in UserData, m_diamond as the balance last seen, and m_currCoins as the number on
 * screen. A frame that finds a new balance redraws and restarts the clock; the quiet frames after
 * it step m_currCoins until it meets the balance.
 */
#include "ui/screens/UIDiamondText.h"

#include "app/PzAudioManager.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/TextGraphic.h"

#include <algorithm>
#include <cstdlib>

ENG_REGISTER_COMPONENT(UIDiamondText)

std::string UIDiamondText::GetPriceText(int price)
{
    std::string s = DIAMOND_PREFIX;
    s.replace(s.find("{0}"), 3, std::to_string(price));
    return s;
}

void UIDiamondText::Reflect(eng::Fields& f)
{
    f.Field("m_text", m_text);
    f.Field("m_diamond", m_diamond);
    f.Field("m_timeSinceChanged", m_timeSinceChanged);
    f.Field("m_currCoins", m_currCoins);
    f.Field("m_dontCount", m_dontCount);
}

void UIDiamondText::Awake()
{
    if (!m_text)
        m_text = gameObject().GetComponentInChildren<eng::TextGraphic>(true);
    // Negative means no change seen yet: the clock does not advance and fails the SOUND_GAP test,
    // so the first display is silent.
    m_timeSinceChanged = -1.0f;
    m_currCoins = UserData::GetDiamonds();
}

bool UIDiamondText::IsFinished() const { return m_currCoins == UserData::GetDiamonds(); }

void UIDiamondText::Update()
{
    const int balance = UserData::GetDiamonds();
    if (balance == m_diamond) {
        if (m_timeSinceChanged >= 0.0f)
            m_timeSinceChanged += eng::Time::deltaTime;
        if (m_currCoins != m_diamond) {
            const int gap = m_diamond - m_currCoins;
            const int step = std::abs(gap) <= SMALL_STEP_RANGE ? 1 : BIG_STEP;
            // Limited to the gap, so it cannot overshoot. From 100 to 127 the text shows 110 and
            // 120, then takes seven steps of 1.
            m_currCoins += gap > 0 ? std::min(step, gap) : std::max(-step, gap);
            ShowValue();
        }
        return;
    }

    m_diamond = balance;
    const bool wasUnset = m_currCoins == -1;
    const bool gain = wasUnset || balance >= m_currCoins;
    if (wasUnset || balance < m_currCoins)
        m_currCoins = balance; // spending shows at once; gains count up
    if (gain && m_timeSinceChanged > SOUND_GAP)
        Pz::PzAudioManager::Play(COINS_SOUND);
    if (m_dontCount)
        m_currCoins = balance;
    ShowValue();
    // Replays the text's enable-time pop.
    if (eng::TextGraphic* t = m_text.Get()) {
        t->gameObject().SetActive(false);
        t->gameObject().SetActive(true);
    }
    m_timeSinceChanged = 0.0001f;
}

void UIDiamondText::ShowValue()
{
    if (eng::TextGraphic* t = m_text.Get())
        t->SetText(GetPriceText(m_currCoins));
}
