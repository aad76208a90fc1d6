#pragma once
// UISettings: the modal settings pop-up with the vibration and sound switches. Its
// backdrop "DarkPanel" is a button that closes it.
#include "ui/UIPage.h"

namespace eng {
class GameObject;
}

class UISettings : public UIPage {
public:
    eng::Ref<eng::GameObject> m_vibrateOffIcon;
    eng::Ref<eng::GameObject> m_soundOffIcon;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    bool IsModalUI() const override { return true; }
    void OnButtonClicked(eng::Button& button) override;
    void OnBackButtonDown() override; // closes the page, as its backdrop does

    // Shows each off-slash exactly while its switch is off.
    void UpdateIcons() { ShowSwitches(m_vibrateOffIcon, m_soundOffIcon); }
    // Shared with the character choice: flips sound, stores it and pauses all audio while off.
    static void ToggleSound();
    // The two switches, shared with the character choice: the off-slashes follow the
    // stored switches; a press on "VibrateButton" or "SoundButton" flips its switch
    // (true when the button was one of them).
    static void ShowSwitches(const eng::Ref<eng::GameObject>& vibrateOff, const eng::Ref<eng::GameObject>& soundOff);
    static bool PressSwitch(const eng::Button& button, const eng::Ref<eng::GameObject>& vibrateOff,
                            const eng::Ref<eng::GameObject>& soundOff);
};
