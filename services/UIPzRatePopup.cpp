#include "services/UIPzRatePopup.h"

#include "app/PzGameLoader.h"
#include "app/PzHelper.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"
#include "services/PzRemoteCfgs.h"
#include "ui/UIHandler.h"

ENG_REGISTER_COMPONENT(Pz::UIPzRatePopup)

namespace Pz {

void UIPzRatePopup::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_gamIcon", m_gamIcon);
    f.Field("m_gamIconRate", m_gamIconRate);
    f.Field("m_rateText", m_rateText);
    f.Field("m_doYouLikeBar", m_doYouLikeBar);
    f.Field("m_rateBar", m_rateBar);
}

void UIPzRatePopup::Awake()
{
    _i = this;
    UIPage::Awake();
    m_likeShown = eng::Prefs::GetInt(PZ_GAME_LIKE, 0) == 1;
    m_rateShown = eng::Prefs::GetInt(PZ_GAME_RATED, 0) == 1;
    eng::SetActive(m_doYouLikeBar, false);
    eng::SetActive(m_rateBar, false);
    // Nothing in the game asks for the prompt; "rate.start" asks until a question is up,
    // so that it can be seen and tried. The page itself is off until then, so the page
    // manager runs the asking.
    if (eng::Settings::GetBool("rate.start", false))
        if (UIHandler* pages = UIHandler::I())
            pages->StartCoroutine(AskUntilShown());
}

void UIPzRatePopup::Start()
{
    if (eng::TextGraphic* t = m_rateText.Get()) {
        std::string s = RATE_TEXT;
        s.replace(s.find("{0}"), 3, GAME_NAME);
        t->SetText(s);
    }
    if (const std::optional<std::string> icon = PzGameLoader::GameIcon(); icon && !icon->empty()) {
        for (const eng::Ref<eng::Image>& image : {m_gamIcon, m_gamIconRate})
            if (eng::Image* i = image.Get())
                i->SetSprite(*icon);
    }
}

eng::Routine UIPzRatePopup::AskUntilShown()
{
    // Once the level is in and no other pop-up is up.
    co_await eng::WaitUntil([] { return UIHandler::IsSettledForPopup(); });
    for (int request = 0; request < 10 && !ShowRatePopup(); ++request) {
    } // ShowRatePopup finds no page once it is gone
}

void UIPzRatePopup::OnDestroy()
{
    if (_i.Get() == this)
        _i = nullptr;
}

bool UIPzRatePopup::ShowRatePopup()
{
    UIPzRatePopup* page = _i.Get();
    if (!page)
        return false;
    page->Enable(true);
    return page->IsEnabled();
}

void UIPzRatePopup::Enable(bool bEnable)
{
    if (!bEnable) {
        UIPage::Enable(false);
        // Only the time this page stopped is given back: a closed page must not end
        // another system's slow motion.
        if (m_holdsTime) {
            m_holdsTime = false;
            eng::Time::timeScale = 1.0f;
        }
        return;
    }
    if (m_rateShown)
        return;
    ++RateCount;
    if (m_likeShown) {
        if (RateCount < PzRemoteCfgs::GetPleaseRatePopUp())
            return;
        m_rateShown = true;
        eng::Prefs::SetInt(PZ_GAME_RATED, 1);
        eng::SetActive(m_rateBar, true);
        eng::SetActive(m_doYouLikeBar, false);
    } else {
        if (eng::Prefs::GetInt(PZ_GAME_LIKE, 0) == 1) {
            m_likeShown = true;
            return;
        }
        if (RateCount < PzRemoteCfgs::GetRatingPopUp())
            return;
        eng::Prefs::SetInt(PZ_GAME_LIKE, 1);
        m_likeShown = true;
        RateCount = 0;
        eng::SetActive(m_rateBar, false);
        eng::SetActive(m_doYouLikeBar, true);
    }
    UIPage::Enable(true);
    m_holdsTime = true;
    eng::Time::timeScale = 0.0f;
}

void UIPzRatePopup::SetRated()
{
    m_likeShown = m_rateShown = true;
    eng::Prefs::SetInt(PZ_GAME_LIKE, 1);
    eng::Prefs::SetInt(PZ_GAME_RATED, 1);
}

void UIPzRatePopup::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, "RateButton")) {
        Close();
        if (const std::string link = PzHelper::GetAppLink(); !link.empty())
            eng::Application::OpenURL(link);
        SetRated();
    } else if (IsName(button, "YesButton")) {
        Close();
    } else if (IsName(button, "ExitButton")) {
        Close();
        SetRated();
    }
}

} // namespace Pz
