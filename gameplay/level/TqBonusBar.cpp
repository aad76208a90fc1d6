/*
 * Turns strikes into a fill level and a double-points state. IncreaseStrike and AddDesiredAmount
 * set a goal and the rising mode; Update then moves the fill there, shows the x2 label if at least
 * two strikes were counted, and otherwise lets the fill drain. GoDown leaves the rising mode,
 * after which Update empties the bar and hides the holder. m_fill is the working value and SetFill
 * copies it to the image, so the logic also runs without one.
 */
#include "gameplay/level/TqBonusBar.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "motion/PzMath.h"

#include <algorithm>
#include <cmath>

namespace {

bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

void SetShown(const eng::Ref<eng::GameObject>& go, bool shown) { eng::SetActive(go, shown); }

// The glow's pulse while double points are on.
float PulseAlpha() { return 0.8f + 0.3f * std::sin(eng::Time::time * eng::PI * 4.5f); }

} // namespace

void TqBonusBar::IncreaseStrike()
{
    ++m_strikeCount;
    // The goal follows from the count, not from the current fill: a second strike aims at 1.0 even
    // if the first one's 0.5 has partly drained.
    const float goal = static_cast<float>(m_strikeCount) * STRIKE_STEP;
    m_desiredAmount = goal >= 0.99f ? 1.0f : goal;
    m_isGoUp = true;
}

void TqBonusBar::AddDesiredAmount(float add)
{
    m_isGoUp = true;
    // Counts from the present fill, so a goal not yet reached is replaced: at fill 0.3, adding 0.2
    // aims at 0.5. The strike count is untouched.
    m_desiredAmount = std::min(Fill() + add, 1.0f);
}

void TqBonusBar::GoDown()
{
    m_isGoUp = false;
    SetShown(m_x2PointText, false);
    m_strikeCount = 0;
}

bool TqBonusBar::IsDoublePointActived() const { return m_x2PointText && m_x2PointText->activeInHierarchy(); }

bool TqBonusBar::IsFinished() const { return !m_isGoUp || Fill() >= m_desiredAmount; }

float TqBonusBar::Fill() const { return m_fill; }

void TqBonusBar::SetFill(float amount)
{
    m_fill = amount;
    if (m_slider)
        m_slider->SetFillAmount(amount);
}

float TqBonusBar::GlowAlpha() const { return m_sliderGlow ? m_sliderGlow->color().a : 0.0f; }

void TqBonusBar::SetGlowAlpha(float alpha)
{
    if (!m_sliderGlow)
        return;
    glm::vec4 c = m_sliderGlow->color();
    c.a = alpha;
    m_sliderGlow->SetColor(c);
}

void TqBonusBar::Awake()
{
    // A bar is a filled image; files cannot say so (their "type" names the component).
    if (m_slider)
        m_slider->SetType(eng::ImageType::Filled);
}

void TqBonusBar::Start()
{
    SetFill(0.0f);
    m_desiredAmount = 0.0f;
    m_stateTimer = 0.0f;
    m_isGoUp = false;
    SetShown(m_x2PointText, false);
}

void TqBonusBar::Update()
{
    const float dt = eng::Time::deltaTime;
    float f = Fill();
    if (m_isGoUp) {
        if (f < m_desiredAmount) {
            // An eased step shrinks with the gap, so the aim lies 0.01 past the goal; the fill can
            // then cross it instead of creeping up to it.
            if (m_strikeCount <= 1)
                f += EASE_SHARE * Pz::Math::StepToDesiredValue(f, m_desiredAmount + 0.01f, dt * 10.0f);
            else
                f += RISE_SPEED * dt;
            if (f >= m_desiredAmount) {
                f = m_desiredAmount;
                m_stateTimer = 0.0f;
                if (m_strikeCount > 1)
                    SetShown(m_x2PointText, true);
            }
            if (m_holder && !m_holder->activeSelf())
                m_holder->SetActive(true);
        } else if (m_stateTimer <= 0.0f && !Shown(m_x2PointText)) {
            // With the label shown this branch is skipped and the bar holds until GoDown is
            // called. A single strike's 0.5 takes about 6.7 seconds to drain.
            f -= DRAIN_SPEED * dt;
            if (f < 0.0f) {
                f = 0.0f;
                GoDown();
            }
            // The goal sinks with the fill; otherwise the next frame would see a gap and raise the
            // bar again.
            m_desiredAmount = f;
        }
    } else {
        f = std::max(f - FALL_SPEED * dt, 0.0f);
        m_desiredAmount = f;
        if (f <= 0.0f)
            SetShown(m_holder, false);
    }
    SetFill(f);

    m_stateTimer -= dt;
    // The pulse swings between 0.5 and 1.1, a little over twice a second; once the label goes, the
    // glow fades from its last value.
    if (Shown(m_x2PointText))
        SetGlowAlpha(PulseAlpha());
    else
        SetGlowAlpha(std::max(GlowAlpha() - GLOW_FADE_SPEED * dt, 0.0f));
}

void TqBonusBar::Reflect(eng::Fields& f)
{
    f.Field("m_slider", m_slider);
    f.Field("m_sliderGlow", m_sliderGlow);
    f.Field("m_x2PointText", m_x2PointText);
    f.Field("m_isGoUp", m_isGoUp);
    f.Field("m_desiredAmount", m_desiredAmount);
    f.Field("m_stateTimer", m_stateTimer);
    f.Field("m_holder", m_holder);
    f.Field("m_strikeCount", m_strikeCount);
}

ENG_REGISTER_COMPONENT(TqBonusBar)
