#pragma once
// Button: a Selectable that calls its onClick listeners when clicked (pressed and
// released on it) while active and interactable.
#include "engine/ui/CallbackList.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Button : public Selectable, public IPointerClickHandler {
public:
    CallbackList<>& onClick() { return m_onClick; }
    void OnPointerClick(PointerEventData& eventData) override;
    // Clicks it from code (same checks as a click).
    void Press();

private:
    CallbackList<> m_onClick;
};

} // namespace eng
