#include "ui/screens/UISettings.h"

#include "data/PzMusicSave.h"
#include "data/UserData.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"

ENG_REGISTER_COMPONENT(UISettings)

void UISettings::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_vibrateOffIcon", m_vibrateOffIcon);
    f.Field("m_soundOffIcon", m_soundOffIcon);
}

void UISettings::OnEnable() { UpdateIcons(); }

void UISettings::UpdateIcons()
{
    if (eng::GameObject* off = m_vibrateOffIcon.Get())
        off->SetActive(!UserData::IsVibrateOn());
    if (eng::GameObject* off = m_soundOffIcon.Get())
        off->SetActive(!Pz::PzMusicSave::SoundIsOn);
}

void UISettings::ToggleSound()
{
    Pz::PzMusicSave::ToggleSound();
    eng::AudioListener::SetPause(!Pz::PzMusicSave::SoundIsOn);
}

void UISettings::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, "VibrateButton")) {
        UserData::SwitchVibrate();
        UpdateIcons();
    } else if (IsName(button, "SoundButton")) {
        ToggleSound();
        UpdateIcons();
    } else if (IsName(button, DARK_PANEL)) {
        Enable(false);
        Show(false);
    }
}
