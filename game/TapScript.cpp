/*
 * Turns a list of button names into queued touches, one press at a time. Each Step either deals
 * with the pending release or looks for the button m_next points to, which FindPressable picks by
 * name, interaction, opacity, page state and screen position. A press needs the button at rest on
 * two looks in a row, and m_next moves on only with the release, so Step has to run every frame.
 */
#include "game/TapScript.h"
#include "game/ScreenRect.h"

#include "ui/RadiusRaycaster.h"
#include "ui/UIPage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <utility>

namespace {

// Touches reach the button: its page is enabled, nearly shown and taking touches (not
// under a modal page); a button outside pages needs an enabled canvas.
bool ReachesTouches(const eng::Button& button)
{
    if (const UIPage* page = button.GetComponentInParent<UIPage>()) {
        if (!page->IsEnabled() || page->m_dontUseRaycaster || page->TransitionFactor() < TapScript::PAGE_SHOWN)
            return false;
        const RadiusRaycaster* raycaster = page->m_raycaster.Get();
        return !raycaster || raycaster->isActiveAndEnabled();
    }
    return eng::Canvas::Find(button.transform()) != nullptr;
}

} // namespace

TapScript::TapScript(std::vector<std::string> names) : m_names(std::move(names)) {}

TapScript::~TapScript()
{
    // The engine was given a plain pointer to this object, so it has to be taken off before the
    // object goes.
    if (m_attached)
        eng::Engine::RemoveSystem(this);
}

void TapScript::Attach()
{
    if (m_attached)
        return;
    m_attached = true;
    // Counting from here makes the first press wait TAP_GAP too.
    m_lastRelease = eng::Time::unscaledTime;
    eng::Engine::AddSystem(this);
}

bool TapScript::Matches(const std::string& pattern, const std::string& name)
{
    // The star is left out of the comparison: "Play*" compares the first 4 characters, so a
    // shorter name fails, and "*" alone fits every name.
    if (!pattern.empty() && pattern.back() == '*')
        return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return name == pattern;
}

eng::Button* TapScript::FindPressable(const std::string& pattern, glm::vec2& centre)
{
    const glm::vec2 screen(static_cast<float>(eng::Screen::width), static_cast<float>(eng::Screen::height));
    for (eng::Button* button : eng::FindObjectsOfType<eng::Button>()) {
        if (!Matches(pattern, button->gameObject().name()) || !button->isActiveAndEnabled() ||
            !button->IsInteractable())
            continue;
        const eng::Transform& t = button->transform();
        if (!eng::CanvasGroup::AllowsInteraction(t) || !eng::CanvasGroup::AllowsRaycasts(t) ||
            eng::CanvasGroup::GetAlpha(t) < SHOWN_ALPHA || !ReachesTouches(*button))
            continue;
        glm::vec2 lo, hi;
        if (!ScreenRect(t, lo, hi) || hi.x <= lo.x || hi.y <= lo.y)
            continue;
        const glm::vec2 c = 0.5f * (lo + hi);
        // Only the centre has to be on screen, so a button partly outside still counts. The
        // caller's centre is written only when a button is returned.
        if (c.x < 0.0f || c.y < 0.0f || c.x >= screen.x || c.y >= screen.y)
            continue;
        centre = c;
        return button;
    }
    return nullptr;
}

void TapScript::Step()
{
    const int frame = eng::Time::frameCount;
    // A finger put down on frame 100 goes up on frame 103; until then no other button is looked
    // for.
    if (m_releaseAt >= 0) {
        if (frame < m_releaseAt)
            return;
        eng::Input::QueuePointer({eng::PointerPhase::Up, m_pressAt, 0});
        m_releaseAt = -1;
        m_lastRelease = eng::Time::unscaledTime;
        ++m_next;
        return;
    }
    if (m_next >= m_names.size() || eng::Time::unscaledTime - m_lastRelease < TAP_GAP)
        return;
    glm::vec2 centre(0.0f);
    if (!FindPressable(m_names[m_next], centre)) {
        // Losing sight of the button breaks the run, so it has to be seen on two frames in a row
        // again.
        m_seenFrame = -10;
        return;
    }
    // Less than half a pixel of movement since the previous frame counts as still; the first
    // sighting therefore never presses.
    const bool still = m_seenFrame == frame - 1 && glm::length(centre - m_seenAt) < 0.5f;
    m_seenAt = centre;
    m_seenFrame = frame;
    if (!still)
        return;
    eng::Input::QueuePointer({eng::PointerPhase::Down, centre, 1});
    eng::Log::Info("tap: " + m_names[m_next] + " at (" + std::to_string(static_cast<int>(centre.x)) + ", " +
                   std::to_string(static_cast<int>(centre.y)) + ")");
    m_pressAt = centre;
    m_releaseAt = frame + HOLD_FRAMES;
    m_seenFrame = -10;
}

std::string TapScript::NotDoneMessage(int frames) const
{
    // Once every press is released, m_next is past the end and there is no name to read.
    const std::string name = m_next < m_names.size() ? m_names[m_next] : std::string();
    return "tap " + name + " not done in " + std::to_string(frames) + " frames";
}
