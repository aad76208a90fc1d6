/*
 * Moves its element between two recorded positions from its own Update, using the smoothing and
 * position reading of UIMovHelper's free functions. Show only sets the goal, and Update carries it
 * out over the next frames.
 */
#include "ui/UIMovHelper2.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIMovHelper.h"

ENG_REGISTER_COMPONENT(UIMovHelper2)

void UIMovHelper2::Reflect(eng::Fields& f)
{
    f.Field("m_bHide", m_bHide);
    f.Field("m_fTransitionFactor", m_fTransitionFactor);
    f.Field("m_fSmoothDampTime", m_fSmoothDampTime);
    f.Field("m_fMaxSpeed", m_fMaxSpeed);
    f.Field("m_vOrgPosition", m_vOrgPosition);
    f.Field("m_vOrgHidePosition", m_vOrgHidePosition);
    f.Field("m_bSetUp", m_bSetUp);
}

void UIMovHelper2::Awake() { SetUpPositions(); }

void UIMovHelper2::SetUpPositions()
{
    // If the flag is already set, the stored positions are used and the layout is not read.
    if (m_bSetUp)
        return;
    m_bSetUp = true;
    ReadSlidePositions(transform(), m_vOrgPosition, m_vOrgHidePosition);
}

void UIMovHelper2::Update()
{
    SetUpPositions();
    // With the time scale at 0, a smoothing time of 0 makes the factor land at once.
    const float smoothTime = eng::Time::timeScale > 0.0f ? m_fSmoothDampTime : 0.0f;
    m_fTransitionFactor = UISmoothFactor(m_fTransitionFactor, m_bHide ? 0.0f : 1.0f, m_fVelocity, smoothTime);
    // Factor 1 gives the shown position and factor 0 the hidden one.
    transform().SetLocalPosition(m_vOrgPosition + (m_vOrgHidePosition - m_vOrgPosition) * (1.0f - m_fTransitionFactor));
}

void UIMovHelper2::Reset()
{
    SetUpPositions();
    transform().SetLocalPosition(m_vOrgHidePosition);
    m_fTransitionFactor = 0.0f;
}
