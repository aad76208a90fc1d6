/*
 * Slides an element by blending two recorded positions with a smoothed factor. SetUpPositions
 * records both ends once, OnUpdate moves the factor towards the side chosen by m_bHide, and Reset
 * jumps to the hidden end. The two free functions hold the smoothing and the position reading, so
 * other classes can share them.
 */
#include "ui/UIMovHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <limits>

ENG_REGISTER_COMPONENT(UIMovHelper)

float UISmoothFactor(float current, float target, float& velocity, float smoothTime)
{
    if (smoothTime <= 0.0f) {
        velocity = 0.0f;
        return target;
    }
    return eng::SmoothDamp(current, target, velocity, smoothTime, std::numeric_limits<float>::infinity(),
                           eng::Time::deltaTime);
}

void ReadSlidePositions(eng::Transform& element, glm::vec3& shown, glm::vec3& hidden)
{
    // Rectangles are laid out lazily: bring this one and the marker up to date first.
    if (eng::RectTransform* rt = eng::RectTransform::Cast(&element))
        rt->ForceUpdateRectTransforms();
    shown = element.localPosition();
    // Without a marker both ends coincide and the element does not move. With shown (0, 100, 0)
    // and the marker at (-300, 0, 0), hidden becomes (-300, 100, 0).
    hidden = shown;
    if (eng::Transform* marker = element.Find(UIMovHelper::MARKER_OUT)) {
        if (eng::RectTransform* mrt = eng::RectTransform::Cast(marker))
            mrt->ForceUpdateRectTransforms();
        hidden = shown + marker->localPosition();
    }
}

void UIMovHelper::Reflect(eng::Fields& f)
{
    f.Field("m_bHide", m_bHide);
    f.Field("m_fTransitionFactor", m_fTransitionFactor);
    f.Field("m_fSmoothDampTime", m_fSmoothDampTime);
    f.Field("m_fMaxSpeed", m_fMaxSpeed);
    f.Field("m_vOrgPosition", m_vOrgPosition);
    f.Field("m_vOrgHidePosition", m_vOrgHidePosition);
    f.Field("m_dir", m_dir);
    f.Field("m_bSetUp", m_bSetUp);
}

void UIMovHelper::Awake() { SetUpPositions(); }

// Must run before the element is first moved, or a displaced position would be recorded as the
// shown one; OnUpdate and Reset therefore call it first.
void UIMovHelper::SetUpPositions()
{
    if (m_bSetUp)
        return;
    m_bSetUp = true;
    ReadSlidePositions(transform(), m_vOrgPosition, m_vOrgHidePosition);
}

void UIMovHelper::OnUpdate()
{
    SetUpPositions();
    // The time scale counts through the delta time, so a paused game (time scale 0)
    // lands at once instead of never arriving.
    const float smoothTime = eng::Time::timeScale > 0.0f ? m_fSmoothDampTime : 0.0f;
    m_fTransitionFactor = UISmoothFactor(m_fTransitionFactor, m_bHide ? 0.0f : 1.0f, m_fVelocity, smoothTime);
    const glm::vec3 h = GetOrgHidePosition();
    // At factor 0.25, between shown x 0 and hidden x -300, the element stands at -300 * 0.75 =
    // -225.
    transform().SetLocalPosition(m_vOrgPosition + (h - m_vOrgPosition) * (1.0f - m_fTransitionFactor));
}

// Leaves m_bHide alone, so an element set to show slides in from here on the following updates.
void UIMovHelper::Reset()
{
    SetUpPositions();
    transform().SetLocalPosition(GetOrgHidePosition());
    m_fTransitionFactor = 0.0f;
}
