#include "services/UIPzCrossPromotion.h"

#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "services/PzStreamVideo.h"

ENG_REGISTER_COMPONENT(Pz::UIPzCrossPromotion)

namespace Pz {

void UIPzCrossPromotion::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_videoPlayer", m_videoPlayer);
}

void UIPzCrossPromotion::Awake()
{
    instance = this;
    UIPage::Awake();
}

void UIPzCrossPromotion::OnDestroy()
{
    if (instance.Get() == this)
        instance = nullptr;
}

bool UIPzCrossPromotion::IsHaveCrossPromotion()
{
    const PzCrossPromotionHandler* handler = PzCrossPromotionHandler::Instance();
    return handler && handler->IsAvailable();
}

bool UIPzCrossPromotion::ShowCrossPromotion()
{
    PzCrossPromotionHandler* handler = PzCrossPromotionHandler::Instance();
    if (!handler || !handler->IsAvailable())
        return false;
    if (--m_nRemainning > 0)
        return false;
    AppInfo* app = handler->GetApp(m_nAppCounter++);
    if (!app || app->IsAppInstalled())
        return false; // the count stays spent: the next request tries the next app
    m_showingApp = *app;
    m_nRemainning = handler->m_remainingCounter;
    Enable(true);
    if (PzStreamVideo* video = m_videoPlayer.Get())
        video->PlayVideo(m_showingApp.m_videoPath, true);
    return true;
}

void UIPzCrossPromotion::OnBackButtonDown()
{
    UIPage::OnBackButtonDown();
    Close();
}

void UIPzCrossPromotion::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, "CancelButton") || IsName(button, DARK_PANEL) || IsName(button, "ExitButton")) {
        Close();
    } else if (IsName(button, "CrossPromotion") || IsName(button, "DownloadButton")) {
        eng::Application::OpenURL(m_showingApp.GetStoreLink());
        Close();
    }
}

} // namespace Pz
