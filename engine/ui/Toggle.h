#pragma once
// Toggle: an on/off control (settings switches). A click flips isOn and calls the
// onValueChanged listeners; the check mark graphic is shown only while on.
#include "engine/ui/CallbackList.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    void Reflect(Fields& f) override;
    void OnEnable() override;

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Graphic* graphic() const;
    void SetGraphic(Graphic* g);
    CallbackList<bool>& onValueChanged() { return m_onValueChanged; }

    void OnPointerClick(PointerEventData& eventData) override;

private:
    void ShowCheckMark();

    bool m_isOn = true;
    Ref<Graphic> m_graphic;
    CallbackList<bool> m_onValueChanged;
};

} // namespace eng
