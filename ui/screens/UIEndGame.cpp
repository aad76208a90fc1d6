#include "ui/screens/UIEndGame.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/PzGameManager.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqLevelManager.h"

#include <string>

ENG_REGISTER_COMPONENT(UIEndGame)

void UIEndGame::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_noCoinHolder", m_noCoinHolder);
    f.Field("m_claimHolder", m_claimHolder);
    f.Field("m_claimX5Holder", m_claimX5Holder);
}

void UIEndGame::ShowUI(bool haveCoin)
{
    eng::SetActive(m_noCoinHolder, false);
    eng::SetActive(m_claimHolder, false);
    eng::SetActive(m_claimX5Holder, false);
    if (eng::GameObject* holder = m_claimX5Holder.Get())
        if (eng::Transform* label = holder->transform().Find("ClaimX5Button/Label"))
            if (auto* text = label->gameObject().GetComponent<eng::TextGraphic>())
                text->SetText("CLAIM x" + std::to_string(TqLevelManager::VIDEO_CLAIM_FACTOR));
    if (!haveCoin)
        eng::SetActive(m_noCoinHolder, true);
    else if (Pz::PzGameManager::IsRewardVideoLoaded())
        eng::SetActive(m_claimX5Holder, true);
    else
        eng::SetActive(m_claimHolder, true);
    Enable(true);
}

void UIEndGame::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, "ClaimButton")) {
        Close();
    } else if (IsName(button, "ClaimX5Button")) {
        // The page closes right after the request, without looking at how the video went.
        if (Pz::PzGameManager* gm = Pz::PzGameManager::I.Get())
            gm->ShowVideoAds(TqGameManager::x5Coins, -1);
        Close();
    }
}

