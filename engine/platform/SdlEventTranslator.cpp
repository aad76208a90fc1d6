#include "engine/platform/SdlEventTranslator.h"

#include "engine/core/Application.h"
#include "engine/core/Input.h"

#include "engine/platform/Sdl.h"

#include <algorithm>

namespace eng {
namespace {
// Writes out only when it returns true; the caller must not read it otherwise.
bool KeyOf(SDL_Keycode key, SDL_Scancode scan, KeyCode& out)
{
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK || scan == SDL_SCANCODE_AC_BACK)
        out = KeyCode::Escape;
    else if (key == SDLK_SPACE)
        out = KeyCode::Space;
    else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        out = KeyCode::Return;
    else
        return false;
    return true;
}
} // namespace

glm::vec2 SdlEventTranslator::FromWindow(float x, float y) const
{
    const glm::vec2 scale = m_metrics.drawableSize / glm::max(m_metrics.windowSize, glm::vec2(1.0f));
    return ToPicture({x * scale.x, m_metrics.drawableSize.y - y * scale.y});
}

glm::vec2 SdlEventTranslator::ToPicture(const glm::vec2& drawable) const
{
    return m_metrics.pictureRect.z > 0.0f ? drawable - glm::vec2(m_metrics.pictureRect) : drawable;
}

glm::vec2 SdlEventTranslator::FromTouch(float x, float y) const
{
    return ToPicture({x * m_metrics.drawableSize.x, (1.0f - y) * m_metrics.drawableSize.y});
}

// Overwrites a move still waiting, so of a run at x = 10, 14 and 19 only 19 is delivered, with the
// touch count of that moment.
void SdlEventTranslator::QueueMove(const glm::vec2& position, int touchCount)
{
    m_pendingMove = true;
    m_movePosition = position;
    m_moveTouches = touchCount;
}

void SdlEventTranslator::Flush()
{
    if (!m_pendingMove)
        return;
    Input::QueuePointer({PointerPhase::Move, m_movePosition, m_moveTouches});
    m_pendingMove = false;
}

void SdlEventTranslator::UpdatePause()
{
    // The causes are kept apart because they overlap: a window that was minimised and also lost
    // focus resumes only after both have cleared.
    const bool paused = m_minimised || m_hidden || m_background || (m_pauseOnFocusLoss && m_unfocused);
    // SetPaused is called only on a change; otherwise unrelated window events would keep
    // overwriting a pause state set elsewhere.
    if (paused == m_paused)
        return;
    m_paused = paused;
    Application::SetPaused(paused);
}

void SdlEventTranslator::Handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        Application::Quit();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        m_background = true;
        UpdatePause();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        m_background = false;
        UpdatePause();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_minimised = false;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            m_hidden = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            m_hidden = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_unfocused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_unfocused = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Application::Quit();
            break;
        default:
            break;
        }
        UpdatePause();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyCode key;
        if (e.key.repeat == 0 && KeyOf(e.key.keysym.sym, e.key.keysym.scancode, key))
            Input::QueueKey(key, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        const float notches = static_cast<float>(e.wheel.y);
        Input::QueueScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && !m_hasPrimary)
            QueueMove(FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), m_mouseHeld ? 1 : 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_hasPrimary)
            break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down == m_mouseHeld)
            break; // a press we never saw begin (the window gained focus mid-click)
        Flush();
        m_mouseHeld = down;
        const glm::vec2 p = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        Input::QueuePointer({down ? PointerPhase::Down : PointerPhase::Up, p, down ? 1 : 0});
        break;
    }
    case SDL_FINGERDOWN: {
        const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
        if (std::find(m_fingers.begin(), m_fingers.end(), id) == m_fingers.end())
            m_fingers.push_back(id);
        Flush();
        if (!m_hasPrimary && !m_mouseHeld) {
            m_hasPrimary = true;
            m_primary = id;
            m_primaryPosition = FromTouch(e.tfinger.x, e.tfinger.y);
            Input::QueuePointer({PointerPhase::Down, m_primaryPosition, fingers()});
        } else if (m_hasPrimary) {
            Input::QueuePointer({PointerPhase::Move, m_primaryPosition, fingers()});
        }
        break;
    }
    case SDL_FINGERMOTION:
        if (m_hasPrimary && static_cast<int64_t>(e.tfinger.fingerId) == m_primary) {
            m_primaryPosition = FromTouch(e.tfinger.x, e.tfinger.y);
            QueueMove(m_primaryPosition, fingers());
        }
        break;
    case SDL_FINGERUP: {
        const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
        m_fingers.erase(std::remove(m_fingers.begin(), m_fingers.end(), id), m_fingers.end());
        Flush();
        if (m_hasPrimary && id == m_primary) {
            m_primaryPosition = FromTouch(e.tfinger.x, e.tfinger.y);
            Input::QueuePointer({PointerPhase::Up, m_primaryPosition, fingers()});
            m_hasPrimary = false;
        } else if (m_hasPrimary) {
            Input::QueuePointer({PointerPhase::Move, m_primaryPosition, fingers()});
        }
        break;
    }
    default:
        break;
    }
}

} // namespace eng
