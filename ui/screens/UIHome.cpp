#include "ui/screens/UIHome.h"

#include "app/PzHelper.h"
#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqResourcesManager.h"
#include "ui/UIHandler.h"
#include "ui/screens/UISettings.h"
#include "ui/screens/UISkins.h"

#include <string>

ENG_REGISTER_COMPONENT(UIHome)

void UIHome::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_rateButton", m_rateButton);
    f.Field("m_newIcon", m_newIcon);
    f.Field("m_characterIcon", m_characterIcon);
    f.Field("m_characterUnlockText", m_characterUnlockText);
    f.Field("m_levelText", m_levelText);
}

void UIHome::OnEnable()
{
    const TqGameManager* gm = TqGameManager::I.Get();
    const TqResourcesManager* rs = gm ? gm->m_rsManager.Get() : nullptr;
    if (rs) {
        if (eng::GameObject* badge = m_newIcon.Get())
            badge->SetActive(UnlockRules::CanAffordRandomUnlock(rs->m_skinsCondition, rs->m_characters));
    }
    UpdateIcon();
    if (eng::TextGraphic* level = m_levelText.Get())
        level->SetText("LEVEL " + std::to_string(UserData::GetCurrLevel() + 1));
}

void UIHome::Update()
{
    UIPage::Update();
    if (!m_tapHint)
        if (eng::Transform* hint = transform().Find("TapHint"))
            m_tapHint = &hint->gameObject();
    const UIHandler* handler = UIHandler::I();
    if (eng::GameObject* hint = m_tapHint.Get()) {
        const bool show = !handler || !handler->HaveModalNode();
        if (hint->activeSelf() != show)
            hint->SetActive(show);
    }
}

void UIHome::UpdateIcon()
{
    if (eng::Image* icon = m_characterIcon.Get()) {
        // When there is no icon to give, the old picture stays; the count below is treated the
        // same way.
        if (const auto sprite = TqGameManager::GetCurrCharacterIcon())
            icon->SetSprite(*sprite);
    }
    if (eng::TextGraphic* text = m_characterUnlockText.Get()) {
        if (const auto count = TqGameManager::GetNumberCharacterUnlockedString())
            text->SetText(*count);
    }
}

void UIHome::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    UIHandler* handler = UIHandler::I();
    if (IsName(button, "RateButton")) {
        Pz::PzHelper::RateUs(true);
    } else if (IsName(button, "SettingsButton")) {
        // Over the home page, not pushed: closing it leaves the stack as it was.
        if (UISettings* settings = handler ? handler->GetMenu<UISettings>() : nullptr)
            settings->Enable(true);
    } else if (IsName(button, "SkinButton")) {
        if (handler)
            handler->GotoMenu<UISkins>(false, false);
    } else if (IsName(button, "SwapCharacterButton")) {
        TqGameManager::NextCharacter();
        UpdateIcon();
    }
}
