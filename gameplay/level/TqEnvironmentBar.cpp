/*
 * Raises a fill towards a goal after a short delay and lights a glow while it moves.
 * SetDesiredAmount sets the goal and restarts the delay; Update does the rest, and IsFinished
 * tells when the fill has arrived. m_fill is the working value, copied to the image by SetFill.
 */
#include "gameplay/level/TqEnvironmentBar.h"

#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace {

void SetAlpha(const eng::Ref<eng::Image>& image, float alpha)
{
    if (!image)
        return;
    glm::vec4 c = image->color();
    c.a = alpha;
    image->SetColor(c);
}

} // namespace

void TqEnvironmentBar::SetDesiredAmount(float amount, bool reset)
{
    m_desiredAmount = amount;
    // Update only raises the fill, so a goal below the present fill needs reset; without it
    // IsFinished would stay false.
    if (reset)
        SetFill(amount);
    m_stateTimer = 0.0f;
    SetAlpha(m_sliderGlow, 0.0f);
}

bool TqEnvironmentBar::IsFinished() const { return std::fabs(m_fill - m_desiredAmount) <= DONE; }

float TqEnvironmentBar::Fill() const { return m_fill; }

void TqEnvironmentBar::SetFill(float amount)
{
    m_fill = amount;
    if (m_slider)
        m_slider->SetFillAmount(amount);
}

void TqEnvironmentBar::Awake()
{
    // Both bars are filled images; files cannot say so (their "type" names the component).
    if (m_slider)
        m_slider->SetType(eng::ImageType::Filled);
    if (m_sliderGlow)
        m_sliderGlow->SetType(eng::ImageType::Filled);
    if (m_newEnvironmentText)
        m_newEnvironmentText->SetActive(false);
}

void TqEnvironmentBar::OnEnable()
{
    if (m_pic && UserData::GetCurrLevel() >= SECOND_MAP_LEVEL)
        m_pic->SetOverrideSprite(m_officeIcon);
}

void TqEnvironmentBar::Update()
{
    const float dt = eng::Time::deltaTime;
    m_stateTimer += dt;
    // With the delay, a step of one fifteenth takes about 0.72 seconds: 0.45 waiting and 0.27
    // filling.
    if (m_stateTimer < START_DELAY)
        return;
    if (m_fill < m_desiredAmount) {
        float f = m_fill + FILL_SPEED * dt;
        if (f >= m_desiredAmount) {
            f = m_desiredAmount;
            // FULL lies just under 1 so that a goal slightly short through rounding still counts.
            // The label appears only when the fill rises to the goal, not when reset sets it
            // there.
            if (f >= FULL && m_newEnvironmentText)
                m_newEnvironmentText->SetActive(true);
        }
        SetFill(f);
        if (m_sliderGlow) {
            m_sliderGlow->SetFillAmount(f);
            SetAlpha(m_sliderGlow, 1.0f);
        }
        return;
    }
    if (!m_sliderGlow)
        return;
    // The glow pulses for as long as the label is active; otherwise it fades out within a second
    // of the fill's arrival.
    if (m_newEnvironmentText && m_newEnvironmentText->activeSelf())
        SetAlpha(m_sliderGlow, 0.8f + 0.3f * std::sin(eng::Time::time * eng::PI * 4.5f));
    else
        SetAlpha(m_sliderGlow, std::max(m_sliderGlow->color().a - dt, 0.0f));
}

void TqEnvironmentBar::Reflect(eng::Fields& f)
{
    f.Field("m_slider", m_slider);
    f.Field("m_sliderGlow", m_sliderGlow);
    f.Field("m_newEnvironmentText", m_newEnvironmentText);
    f.Field("m_desiredAmount", m_desiredAmount);
    f.Field("m_pic", m_pic);
    f.Field("m_stateTimer", m_stateTimer);
    f.Field("m_officeIcon", m_officeIcon);
}

ENG_REGISTER_COMPONENT(TqEnvironmentBar)
