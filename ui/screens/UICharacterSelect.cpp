#include "ui/screens/UICharacterSelect.h"

#include "ads/PzAdsHandler.h"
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

void UICharacterSelect::UpdateIcons() { UISettings::ShowSwitches(m_vibrateOffIcon, m_soundOffIcon); }

void UICharacterSelect::OnBackButtonDown()
{
    UIPage::OnBackButtonDown();
    Close();
}

void UICharacterSelect::Close()
{
    UIPage::Close();
    if (UserData::GetCurrLevel() > 0)
        Pz::PzAdsHandler::ShowBannerIfAny();
}

void UICharacterSelect::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (UISettings::PressSwitch(button, m_vibrateOffIcon, m_soundOffIcon))
        return;
    if (IsName(button, "SelectedButton")) {
        Close();
    } else if (button.gameObject().name().find(CHARACTER_BUTTON) != std::string::npos) {
        if (TqUICharacterNode* node = button.GetComponentInParent<TqUICharacterNode>()) {
            node->SetSelect();
            UserData::SetCurrCharacter(node->m_id);
        }
    }
}
