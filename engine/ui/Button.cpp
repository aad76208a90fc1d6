/*
 * Turns a left click, or a call to Press, into an onClick call if the button is active and
 * interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/Reflect.h"
#include "engine/ui/PointerEventData.h"

namespace eng {

ENG_REGISTER_COMPONENT(Button)

void Button::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left)
        return;
    Press();
}

void Button::Press()
{
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    m_onClick.Invoke();
}

} // namespace eng
