#include "ads/PzShowAdPopUp.h"

#include "ads/PzAdsHandler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"

#include <algorithm>
#include <cmath>

namespace Pz {
namespace {
float GameClock() { return eng::Time::time; }
} // namespace

PzShowAdPopUp* PzShowAdPopUp::I()
{
    if (PzShowAdPopUp* p = i.Get())
        return p;
    eng::GameObject* prefab = eng::LoadTemplate(TEMPLATE);
    if (!prefab) {
        eng::Log::Error(std::string("PzShowAdPopUp: no page template ") + TEMPLATE);
        return nullptr;
    }
    eng::GameObject* go = eng::Instantiate(*prefab);
    eng::DontDestroyOnLoad(go);
    PzShowAdPopUp* page = go->GetComponent<PzShowAdPopUp>();
    if (!page)
        eng::Log::Error(std::string("PzShowAdPopUp: ") + TEMPLATE + " has no PzShowAdPopUp component");
    i = page;
    return page;
}

bool PzShowAdPopUp::ShowAd(const std::string& /*s*/, bool forceShow)
{
    PzShowAdPopUp* page = i.Get();
    PzAdsHandler* ads = PzAdsHandler::Live();
    if (!page || !ads || !ads->IsInterstitialLoaded() || (!forceShow && !ads->ShouldShowInsterstitial()))
        return false;
    if (eng::GameObject* holder = page->m_holder.Get())
        holder->SetActive(!forceShow);
    if (eng::Image* dark = page->m_darkBG.Get()) {
        glm::vec4 c = page->m_darkCol;
        if (forceShow)
            c.a = HIDDEN_BACKDROP_ALPHA; // a practically invisible blocker
        dark->SetColor(c);
    }
    page->Enable(true);
    if (eng::TextGraphic* t = page->m_showAdsText.Get())
        t->SetText("Showing Ads!");
    return true;
}

void PzShowAdPopUp::Awake()
{
    UIPage::Awake();
    if (const eng::Image* dark = m_darkBG.Get())
        m_darkCol = dark->color();
}

void PzShowAdPopUp::OnEnable()
{
    m_timer = 0.0f;
    m_adShown = false;
    m_changedText = false;
    UpdateCountText();
    m_timeSinceAdShown = GameClock();
}

void PzShowAdPopUp::Update()
{
    UIPage::Update();
    if (!IsEnabled())
        return;
    UpdateCountText();
    PzAdsHandler* ads = PzAdsHandler::Live();
    if (m_adShown) {
        if (GameClock() - m_timeSinceAdShown >= THANK_SECONDS || !ads || !ads->IsInterstitialShowing()) {
            UpdateThankText();
            Enable(false);
            Show(false);
            if (ads) {
                ads->ResetTimer(0);
                ads->RequestInterstitial();
            }
        }
        return;
    }
    const eng::GameObject* holder = m_holder.Get();
    if (m_timer > OPEN_SECONDS || (holder && !holder->activeSelf())) {
        m_adShown = ads && ads->ShowInterstitial(true, true);
        if (!m_adShown) {
            Enable(false);
            Show(false);
        } else {
            m_timeSinceAdShown = GameClock();
        }
    }
}

void PzShowAdPopUp::UpdateCountText()
{
    if (m_adShown)
        return;
    const int n = static_cast<int>(std::floor(m_timer / (COUNT_TIME / 3.0f)));
    const int v = 3 - std::min(n, 3);
    if (v > 0) {
        if (eng::TextGraphic* t = m_countText.Get())
            t->SetText(std::to_string(v));
    } else if (!m_changedText) {
        m_changedText = true;
        UpdateThankText();
    }
}

void PzShowAdPopUp::UpdateThankText()
{
    const std::string line = GetThankString();
    if (eng::TextGraphic* t = m_countText.Get())
        t->SetText(line);
}

std::string PzShowAdPopUp::GetThankString()
{
    ++m_thankCount;
    switch (m_thankCount % 3) {
    case 1: return "Thank you SOOOO much.";
    case 2: return "We appreciate the support.";
    default: return "Have a nice day.";
    }
}

void PzShowAdPopUp::OnDestroy()
{
    if (i.Get() == this)
        i = nullptr;
    UIPage::OnDestroy();
}

void PzShowAdPopUp::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_holder", m_holder);
    f.Field("m_showAdsText", m_showAdsText);
    f.Field("m_countText", m_countText);
    f.Field("m_thankCount", m_thankCount);
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzShowAdPopUp)
