/*
 * Keeps the on/off state and mirrors it in the check mark's alpha. Clicks go through SetIsOn,
 * which notifies only on a real change.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace eng {

ENG_REGISTER_COMPONENT(Toggle)

void Toggle::Reflect(Fields& f)
{
    Selectable::Reflect(f);
    f.Field("isOn", m_isOn);
    f.Field("graphic", m_graphic);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    // Reflect handles m_isOn without touching the graphic, so the two are matched here.
    ShowCheckMark();
}

Graphic* Toggle::graphic() const { return m_graphic.Get(); }

void Toggle::SetGraphic(Graphic* g)
{
    m_graphic = g;
    ShowCheckMark();
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    m_isOn = on;
    ShowCheckMark();
}

void Toggle::SetIsOn(bool on)
{
    if (m_isOn == on)
        return;
    SetIsOnWithoutNotify(on);
    // Runs last, so listeners that read isOn() already see the new value.
    m_onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!m_isOn);
}

void Toggle::ShowCheckMark()
{
    if (Graphic* g = graphic()) {
        glm::vec4 t = g->tint();
        t.a = m_isOn ? 1.0f : 0.0f;
        g->SetTint(t);
    }
}

} // namespace eng
