#include "ui/screens/UICharacterSelect.h"

#include "data/PzMusicSave.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "ui/screens/TqUICharacterNode.h"
#include "ui/screens/UISettings.h"

ENG_REGISTER_COMPONENT(UICharacterSelect)

void UICharacterSelect::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_vibrateOffIcon", m_vibrateOffIcon);
    f.Field("m_soundOffIcon", m_soundOffIcon);
}

void UICharacterSelect::OnEnable() { UpdateIcons(); }

void UICharacterSelect::UpdateIcons()
{
    if (eng::GameObject* off = m_vibrateOffIcon.Get())
        off->SetActive(!UserData::IsVibrateOn());
    if (eng::GameObject* off = m_soundOffIcon.Get())
        off->SetActive(!Pz::PzMusicSave::SoundIsOn);
}

void UICharacterSelect::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, "VibrateButton")) {
        UserData::SwitchVibrate();
        UpdateIcons();
    } else if (IsName(button, "SoundButton")) {
        UISettings::ToggleSound();
        UpdateIcons();
    } else if (IsName(button, "SelectedButton")) {
        Enable(false);
        Show(false);
    } else if (button.gameObject().name().find(CHARACTER_BUTTON) != std::string::npos) {
        if (TqUICharacterNode* node = button.GetComponentInParent<TqUICharacterNode>()) {
            node->SetSelect();
            UserData::SetCurrCharacter(node->m_id);
        }
    }
}
