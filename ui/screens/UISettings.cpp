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

// The switches can also be flipped on the character choice, so the icons are read anew at each
// opening.
void UISettings::OnEnable() { UpdateIcons(); }

void UISettings::ShowSwitches(const eng::Ref<eng::GameObject>& vibrateOff, const eng::Ref<eng::GameObject>& soundOff)
{
    eng::SetActive(vibrateOff, !UserData::IsVibrateOn());
    eng::SetActive(soundOff, !Pz::PzMusicSave::SoundIsOn);
}

bool UISettings::PressSwitch(const eng::Button& button, const eng::Ref<eng::GameObject>& vibrateOff,
                             const eng::Ref<eng::GameObject>& soundOff)
{
    if (IsName(button, "VibrateButton"))
        UserData::SwitchVibrate();
    else if (IsName(button, "SoundButton"))
        ToggleSound();
    else
        return false;
    ShowSwitches(vibrateOff, soundOff);
    return true;
}

void UISettings::ToggleSound()
{
    Pz::PzMusicSave::ToggleSound();
    // Must come after the flip, as it uses the new SoundIsOn.
    eng::AudioListener::SetPause(!Pz::PzMusicSave::SoundIsOn);
}

void UISettings::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (PressSwitch(button, m_vibrateOffIcon, m_soundOffIcon))
        return;
    if (IsName(button, DARK_PANEL))
        Close();
}

void UISettings::OnBackButtonDown()
{
    UIPage::OnBackButtonDown();
    Close();
}

