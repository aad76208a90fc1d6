/*
 * Turns a press and drag into one of four swipe directions. OnUpdate opens a touch on a press
 * outside the interface, follows the pointer and sets m_dir once the drag passes SWIPE_THRESHOLD.
 * It returns true on release and while the drag is past the threshold; m_dir outlasts the release
 * until ResetPos or ResetMe clears it.
 */
#include "gameplay/aim/TqTouchControl.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

#include <cmath>

namespace {

// Whether this frame's press landed on an interface object: a press on a control
// selects it, a press anywhere else clears the selection.
bool PressOnInterface()
{
    eng::EventSystem* events = eng::EventSystem::current();
    return events && events->currentSelectedGameObject() != nullptr;
}

glm::vec3 PointerPosition()
{
    return glm::vec3(eng::Input::mousePosition(), 0.0f);
}

} // namespace

bool TqTouchControl::OnUpdate()
{
    if (eng::Input::GetMouseButtonDown(0) && !PressOnInterface() && !IsTouched()) {
        m_fingerID = 0;
        ResetPos();
        m_touchTime = eng::Time::time;
    }
    if (eng::Input::GetMouseButtonUp(0)) {
        m_touchStartPos = glm::vec3(0.0f);
        m_touchCurrPos = glm::vec3(0.0f);
        m_fingerID = -1;
        return true;
    }
    // This is the drag up to the previous call, since the pointer is read at the end, so a swipe
    // is noticed one call late.
    const glm::vec3 d = GetDir();
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    // Equal moves on both axes match neither strict comparison and give Invalid, though the call
    // still returns true.
    if (ay > SWIPE_THRESHOLD || ax > SWIPE_THRESHOLD) {
        // The current position is no longer followed, so the direction holds until release.
        if (ay > SWIPE_THRESHOLD && ay > ax)
            m_dir = d.y < 0.0f ? TqArrows::Down : TqArrows::Up;
        else if (ax > SWIPE_THRESHOLD && ax > ay)
            m_dir = d.x < 0.0f ? TqArrows::Left : TqArrows::Right;
        else
            m_dir = TqArrows::Invalid;
        return true;
    }
    if (IsTouched())
        m_touchCurrPos = PointerPosition();
    return false;
}

void TqTouchControl::ResetPos()
{
    m_touchStartPos = PointerPosition();
    m_touchCurrPos = m_touchStartPos;
    m_dir = TqArrows::Invalid;
}

glm::vec3 TqTouchControl::GetDir() const
{
    return IsTouched() ? m_touchCurrPos - m_touchStartPos : glm::vec3(0.0f);
}

float TqTouchControl::GetVerticalMove() const { return std::fabs(GetDir().y); }

float TqTouchControl::GetHorizontalValMove() const { return std::fabs(GetDir().x); }

glm::vec3 TqTouchControl::GetCurrentPos() const { return PointerPosition(); }

bool TqTouchControl::IsTwoFingerTouched() const { return IsTouched() && eng::Input::touchCount() > 1; }

float TqTouchControl::GetTimeSinceTouch() const
{
    // A negative m_touchTime means no press has been recorded yet.
    return m_touchTime < 0.0f ? NEVER_TOUCHED : eng::Time::time - m_touchTime;
}

// m_touchTime is kept, so GetTimeSinceTouch goes on counting from the last press.
void TqTouchControl::ResetMe()
{
    m_fingerID = -1;
    m_touchStartPos = glm::vec3(0.0f);
    m_touchCurrPos = glm::vec3(0.0f);
    m_dir = TqArrows::Invalid;
}
