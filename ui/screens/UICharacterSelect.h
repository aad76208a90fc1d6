#pragma once
// UICharacterSelect: the first-run character choice, a modal grid of the free
// characters (cells TqUICharacterNode) with the vibration and sound switches.
#include "ui/UIPage.h"

namespace eng {
class GameObject;
}

class UICharacterSelect : public UIPage {
public:
    static constexpr const char* CHARACTER_BUTTON = "CharacterButton"; // contained in cell names

    // The off-slashes of the two switches, as on the settings pop-up.
    eng::Ref<eng::GameObject> m_vibrateOffIcon;
    eng::Ref<eng::GameObject> m_soundOffIcon;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    bool IsModalUI() const override { return true; }
    void OnButtonClicked(eng::Button& button) override;
    void OnBackButtonDown() override; // as "SelectedButton": keeps the highlighted character

private:
    void Close() override;
    void UpdateIcons();
};
