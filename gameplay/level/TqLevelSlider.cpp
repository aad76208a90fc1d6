/*
 * Shows level progress as a bar between two level numbers. Callers set the goal, m_desiredAmount,
 * and Update passes it through SetFill, which keeps m_fill and the image in step.
 */
#include "gameplay/level/TqLevelSlider.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"

void TqLevelSlider::ResetMe(int lvl)
{
    m_desiredAmount = 0.0f;
    SetFill(0.0f);
    SetCurrentLevel(lvl);
}

void TqLevelSlider::SetCurrentLevel(int lvl)
{
    // lvl counts from 0 and the labels from 1: lvl 4 shows 5 and 6.
    if (m_currLevelText)
        m_currLevelText->SetText(std::to_string(lvl + 1));
    if (m_nextLevelText)
        m_nextLevelText->SetText(std::to_string(lvl + 2));
    // The goal is cleared with the fill; otherwise the next Update would bring back the previous
    // level's progress.
    SetFill(0.0f);
    m_desiredAmount = 0.0f;
}

std::string TqLevelSlider::GetPercentString() const
{
    // The cast cuts off the fraction: 2 of 3 objects gives 66%, not 67%.
    return std::to_string(static_cast<int>(m_desiredAmount * 100.0f)) + "%";
}

void TqLevelSlider::SetFill(float amount)
{
    m_fill = amount;
    if (m_slider)
        m_slider->SetFillAmount(amount);
}

void TqLevelSlider::Awake()
{
    // A bar is a filled image; files cannot say so (their "type" names the component).
    if (m_slider)
        m_slider->SetType(eng::ImageType::Filled);
}

void TqLevelSlider::Update() { SetFill(m_desiredAmount); }

void TqLevelSlider::Reflect(eng::Fields& f)
{
    f.Field("m_slider", m_slider);
    f.Field("m_currLevelText", m_currLevelText);
    f.Field("m_nextLevelText", m_nextLevelText);
    f.Field("m_desiredAmount", m_desiredAmount);
}

ENG_REGISTER_COMPONENT(TqLevelSlider)
