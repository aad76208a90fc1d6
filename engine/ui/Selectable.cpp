/*
 * Turns pointer events, selection and interactability into one visual state and tints the target
 * graphic to match. The handlers only set flags and call RefreshState, which works out the state
 * and, if it differs from the one last shown, sets the tint or starts a fade. Update advances that
 * fade and also polls the state. Clearing m_stateShown forces the next refresh to apply its colour
 * even if the state is the same.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

#include <algorithm>

namespace eng {

ENG_REGISTER_COMPONENT(Selectable)

void ColorBlock::Reflect(Fields& f)
{
    f.Field("normalColor", normalColor);
    f.Field("highlightedColor", highlightedColor);
    f.Field("pressedColor", pressedColor);
    f.Field("selectedColor", selectedColor);
    f.Field("disabledColor", disabledColor);
    f.Field("colorMultiplier", colorMultiplier);
    f.Field("fadeDuration", fadeDuration);
}

void Selectable::Reflect(Fields& f)
{
    f.Field("interactable", m_interactable);
    f.Field("transition", m_transition);
    f.Field("colors", m_colors);
    f.Field("targetGraphic", m_targetGraphic);
}

void Selectable::Awake()
{
    // A graphic assigned beforehand is kept; otherwise the one on this object is used.
    if (!m_targetGraphic)
        m_targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    m_stateShown = false;
    RefreshState(true);
}

void Selectable::OnDisable()
{
    // A pointer that leaves or lifts while the control is disabled must not leave it looking
    // pressed or hovered when it returns.
    m_pointerDown = false;
    m_pointerInside = false;
    if (Graphic* g = targetGraphic(); g && m_transition == Transition::ColorTint)
        g->SetTint(glm::vec4(1.0f));
    m_stateShown = false;
}

void Selectable::Update()
{
    // Selection changes are picked up here too, as none of the handlers report them.
    RefreshState(false); // canvas groups above may have changed
    if (m_fadeElapsed < m_fadeLength) {
        // Capping at the length makes the last step land on the target. With a 0.1 s fade and 0.04
        // s frames the ratio goes 0.4, 0.8, 1. The test above also rules out division by a zero
        // length.
        m_fadeElapsed = std::min(m_fadeLength, m_fadeElapsed + Time::unscaledDeltaTime);
        if (Graphic* g = targetGraphic())
            g->SetTint(m_tintFrom + (m_tintTo - m_tintFrom) * (m_fadeElapsed / m_fadeLength));
    }
}

void Selectable::SetInteractable(bool on)
{
    if (m_interactable == on)
        return;
    m_interactable = on;
    RefreshState(false);
}

bool Selectable::IsInteractable() const { return m_interactable && CanvasGroup::AllowsInteraction(transform()); }

Graphic* Selectable::targetGraphic() const { return m_targetGraphic.Get(); }

void Selectable::SetTargetGraphic(Graphic* g)
{
    m_targetGraphic = g;
    m_stateShown = false;
    RefreshState(true);
}

// The order of the tests is the priority. Pressed needs the pointer inside, so sliding off with
// the button held shows Selected or Normal, and sliding back shows Pressed again.
Selectable::SelectionState Selectable::currentSelectionState() const
{
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (m_pointerDown && m_pointerInside)
        return SelectionState::Pressed;
    if (m_pointerInside)
        return SelectionState::Highlighted;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
        return SelectionState::Selected;
    return SelectionState::Normal;
}

void Selectable::RefreshState(bool instant)
{
    // Nothing is recorded while inactive; OnEnable applies the state later.
    if (!isActiveAndEnabled())
        return;
    const SelectionState state = currentSelectionState();
    if (m_stateShown && state == m_shownState)
        return;
    m_shownState = state;
    m_stateShown = true;
    Graphic* g = targetGraphic();
    if (m_transition != Transition::ColorTint || !g)
        return;
    glm::vec4 c = m_colors.normalColor;
    switch (state) {
    case SelectionState::Highlighted: c = m_colors.highlightedColor; break;
    case SelectionState::Pressed: c = m_colors.pressedColor; break;
    case SelectionState::Selected: c = m_colors.selectedColor; break;
    case SelectionState::Disabled: c = m_colors.disabledColor; break;
    case SelectionState::Normal: break;
    }
    // The multiplier scales alpha as well as the colour channels.
    c *= m_colors.colorMultiplier;
    if (instant || m_colors.fadeDuration <= 0.0f) {
        g->SetTint(c);
        // Equal times end any running fade, which would otherwise overwrite this tint in the next
        // Update.
        m_fadeElapsed = m_fadeLength = 0.0f;
    } else {
        // Starting from the present tint avoids a jump when the state changes in the middle of a
        // fade.
        m_tintFrom = g->tint();
        m_tintTo = c;
        m_fadeElapsed = 0.0f;
        m_fadeLength = m_colors.fadeDuration;
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left)
        return;
    m_pointerDown = true;
    RefreshState(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left)
        return;
    m_pointerDown = false;
    RefreshState(false);
}

void Selectable::OnPointerEnter(PointerEventData&)
{
    m_pointerInside = true;
    RefreshState(false);
}

void Selectable::OnPointerExit(PointerEventData&)
{
    m_pointerInside = false;
    RefreshState(false);
}

} // namespace eng
