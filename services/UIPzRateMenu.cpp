#include "services/UIPzRateMenu.h"

#include "ads/PzAdsHandler.h"
#include "app/PzHelper.h"
#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"

ENG_REGISTER_COMPONENT(Pz::UIPzRateMenu)

namespace Pz {

void UIPzRateMenu::Awake()
{
    instance = this;
    UIPage::Awake();
}

void UIPzRateMenu::OnDestroy()
{
    if (instance.Get() == this)
        instance = nullptr;
}

void UIPzRateMenu::OnBackButtonDown()
{
    UIPage::OnBackButtonDown(); // the click
    Close();
}

void UIPzRateMenu::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, "MainMenuButton") || IsName(button, "BackButton") || IsName(button, DARK_PANEL)) {
        Close();
    } else if (IsName(button, "RateButton")) {
        if (const std::string link = PzHelper::GetAppLink(); !link.empty())
            eng::Application::OpenURL(link);
        Close();
        if (PzAdsHandler* ads = PzAdsHandler::Live())
            ads->IgnoreInterstitial = true;
    }
}

} // namespace Pz
