#include "ads/PzAdsHandler.h"

#include "ads/PzAdsEntity.h"
#include "ads/PzGoogleAdsHandler.h"
#include "ads/PzShowAdPopUp.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/sdk/MobileAds.h"
#include "services/PzRemoteCfgs.h"

#include <exception>
#include <string>

namespace Pz {

PzAdsHandler* PzAdsHandler::Live()
{
    if (!IsInstalled() || IsQuitting())
        return nullptr;
    return Instance();
}

bool PzAdsHandler::IsReady()
{
    const PzAdsHandler* h = Live();
    return h && h->Ready();
}

bool PzAdsHandler::Ready() const { return bInitializedData; }

int PzAdsHandler::GameClock() { return static_cast<int>(eng::Time::time); }

void PzAdsHandler::Awake() { InitAd(); }

void PzAdsHandler::ResetRunState()
{
    PzGoogleAdsHandler::DestroyInstance();
    ResetStatics();
    s_counts = {};
    PzShowAdPopUp::i = nullptr;
}

void PzAdsHandler::InitAd()
{
    if (bInitializedData)
        return;
    PzShowAdPopUp::Init();
    m_isFirstPlay = true;
    try {
        if (PzGoogleAdsHandler* google = PzGoogleAdsHandler::Instance()) {
            eng::Log::Info("Initialize Google Ads");
            Bind(*google);
            m_adsList.push_back(google);
        }
    } catch (const std::exception& e) {
        eng::Log::Warning("Initialize Google Ads Failed");
        eng::Log::Warning(std::string("ads: ") + e.what());
    }
    eng::MobileAdsSdk* sdk = &eng::MobileAds::Get();
    sdk->SetAppStateListener([sdk](eng::AppState state) {
        // The SDK's thread: the handler hears of it on the main thread.
        sdk->RunOnMainThread([state] {
            if (PzAdsHandler* h = Live())
                h->OnAppStateChanged(state);
        });
    });
    bInitializedData = true;
}

void PzAdsHandler::AddAdapter(PzAdsEntity* adapter)
{
    if (!adapter)
        return;
    Bind(*adapter);
    m_adsList.push_back(adapter);
}

void PzAdsHandler::Bind(PzAdsEntity& adapter)
{
    // The flags outlive the handler: a result that comes in after it is gone is dropped.
    std::weak_ptr<VideoFlags> flags = m_video;
    adapter.m_OnVideoResult = [flags](bool success, bool finished) {
        if (std::shared_ptr<VideoFlags> f = flags.lock())
            f->Apply(success, finished);
    };
}

void PzAdsHandler::Start()
{
    RequestInterstitial();
    RequestRewaredVideo();
    ResetTimer(5);
}

void PzAdsHandler::Update()
{
    for (PzAdsEntity* ads : m_adsList)
        ads->OnUpdate();
    HoldGameWhileAdIsUp();
}

bool PzAdsHandler::IsAdOnScreen() const
{
    for (PzAdsEntity* ads : m_adsList)
        if (ads->IsFullScreenAdOnScreen())
            return true;
    return false;
}

void PzAdsHandler::HoldGameWhileAdIsUp()
{
    const bool up = IsAdOnScreen();
    if (up == m_holding)
        return;
    m_holding = up;
    if (up) {
        m_heldTimeScale = eng::Time::timeScale;
        m_heldAudioPause = eng::AudioListener::pause();
        eng::Time::timeScale = 0.0f;
        eng::AudioListener::SetPause(true);
        eng::Log::Info("ad: on screen; game time and sound paused");
    } else {
        eng::Time::timeScale = m_heldTimeScale;
        eng::AudioListener::SetPause(m_heldAudioPause);
        eng::Log::Info("ad: closed; game time and sound resumed");
    }
}

void PzAdsHandler::OnApplicationPause(bool paused)
{
    for (PzAdsEntity* ads : m_adsList)
        ads->OnAppPause(paused);
}

void PzAdsHandler::OnDestroy()
{
    if (m_holding) {
        eng::Time::timeScale = m_heldTimeScale;
        eng::AudioListener::SetPause(m_heldAudioPause);
        m_holding = false;
    }
    Singleton<PzAdsHandler>::OnDestroy();
}

void PzAdsHandler::ShowBannerIfAny()
{
    if (PzAdsHandler* ads = Live())
        ads->ShowBanner();
}

void PzAdsHandler::HideBannerIfAny()
{
    if (PzAdsHandler* ads = Live())
        ads->HideBanner();
}

void PzAdsHandler::ShowBanner()
{
    if (!Ready() || NoBanner)
        return;
    for (PzAdsEntity* ads : m_adsList)
        if (ads->ShowBanner())
            break;
}

void PzAdsHandler::HideBanner()
{
    if (!Ready() || NoBanner)
        return;
    for (PzAdsEntity* ads : m_adsList)
        ads->HideBanner();
}

bool PzAdsHandler::ShowInterstitial(bool bRequestNew, bool mustShow)
{
    if (IgnoreInterstitial) {
        IgnoreInterstitial = false;
        return false;
    }
    if (!ShouldShowInsterstitial() && !mustShow)
        return false;
    if (m_playInProgress) {
        // A caller's fault: play is never interrupted by an ad.
        eng::Log::Error("ad: interstitial asked for during play; refused");
        return false;
    }
    if (IsInterstitialLoaded())
        if (PzAdsEntity* ads = GetIAvailable()) {
            ads->ShowInterstitial(bRequestNew);
            m_firstAdShown = true;
            ++s_counts.interstitial;
            const std::string line = "ad: interstitial shown at " + std::to_string(GameClock());
            if (s_shownLine)
                s_shownLine(line);
            else
                eng::Log::Info(line);
            ResetTimer(5);
            return true;
        }
    if (bRequestNew)
        RequestInterstitial();
    return false;
}

bool PzAdsHandler::ShouldShowInsterstitial() const
{
    if (!Ready() || NoInterstitial)
        return false;
    const int threshold = m_firstAdShown ? PzRemoteCfgs::GetAdFequencySeconds() : PzRemoteCfgs::GetFirstAdSeconds();
    return static_cast<int64_t>(GameClock()) - m_lastAdsTime >= threshold;
}

bool PzAdsHandler::IsInterstitialLoaded() const
{
    if (!Ready() || NoInterstitial)
        return false;
    for (PzAdsEntity* ads : m_adsList)
        if (ads->IsInterstitialLoaded())
            return true;
    return false;
}

bool PzAdsHandler::IsInterstitialShowing() const
{
    for (PzAdsEntity* ads : m_adsList)
        if (ads->IsInterstitialShowing())
            return true;
    return false;
}

void PzAdsHandler::RequestInterstitial()
{
    if (!Ready() || NoInterstitial)
        return;
    for (PzAdsEntity* ads : m_adsList)
        if (!ads->IsInterstitialLoaded())
            ads->RequestInterstitial();
}

void PzAdsHandler::OnShowAd()
{
    m_firstAdShown = true;
    ResetTimer(5);
}

void PzAdsHandler::ResetTimer(int extraDelay)
{
    m_lastAdsTime = GameClock() + extraDelay;
    eng::Log::Info("ResetICount " + std::to_string(PzRemoteCfgs::GetAdFequencySeconds()) + std::to_string(extraDelay));
}

void PzAdsHandler::OnFirstPlay()
{
    if (!m_isFirstPlay)
        return;
    m_isFirstPlay = false;
    ResetTimer(0);
}

bool PzAdsHandler::IsRewardBasedVideoLoaded() const
{
    if (!Ready() || NoVideo)
        return false;
    for (PzAdsEntity* ads : m_adsList)
        if (ads->IsRewardedVideoLoaded())
            return true;
    return false;
}

void PzAdsHandler::RequestRewaredVideo()
{
    if (!Ready() || NoVideo)
        return;
    for (PzAdsEntity* ads : m_adsList)
        if (!ads->IsRewardedVideoLoaded())
            ads->RequestRewardBasedVideo();
}

void PzAdsHandler::ShowRewardBasedVideo(bool bRequestNew)
{
    if (!Ready())
        return;
    PzAdsEntity* ads = GetRVAvailable();
    if (!ads)
        return;
    // The flags go to waiting before the show: a network that answers at once must
    // not have its answer overwritten.
    const int32_t before = m_video->result.load();
    const bool finishedBefore = m_video->finished.load();
    const bool showingBefore = m_video->showing.load();
    m_video->finished = false;
    m_video->showing = true;
    m_video->result = static_cast<int32_t>(VIDEO_AD_STATUS::WAITTING);
    if (ads->ShowRewardBasedVideo(bRequestNew)) {
        ++s_counts.rewarded;
        return;
    }
    m_video->finished = finishedBefore;
    m_video->showing = showingBefore;
    m_video->result = before;
}

bool PzAdsHandler::IsRewaredVideoFinished() const { return m_video->showing.load() && m_video->finished.load(); }

bool PzAdsHandler::IsRewaredVideoShown() const
{
    return m_video->result.load() == static_cast<int32_t>(VIDEO_AD_STATUS::SUCCESS);
}

VIDEO_AD_STATUS PzAdsHandler::VideoResult() const { return static_cast<VIDEO_AD_STATUS>(m_video->result.load()); }

void PzAdsHandler::ResetRewardedVideoFlags()
{
    m_video->finished = false;
    m_video->showing = false;
    m_video->result = static_cast<int32_t>(VIDEO_AD_STATUS::INVALID);
}

void PzAdsHandler::OnPzVideoResult(bool success, bool finished) { m_video->Apply(success, finished); }

void PzAdsHandler::VideoFlags::Apply(bool success, bool finished)
{
    // Once earned the result stays SUCCESS; the close that follows only ends the video.
    int32_t expected = result.load();
    const auto success32 = static_cast<int32_t>(VIDEO_AD_STATUS::SUCCESS);
    const auto next = static_cast<int32_t>(success ? VIDEO_AD_STATUS::SUCCESS : VIDEO_AD_STATUS::FAILED);
    while (expected != success32 && !result.compare_exchange_weak(expected, next)) {
    }
    if (finished)
        this->finished = true;
}

void PzAdsHandler::RequestAndLoadAppOpenAd()
{
    if (!Ready())
        return;
    for (PzAdsEntity* ads : m_adsList)
        ads->RequestAndLoadAppOpenAd();
}

void PzAdsHandler::ShowAppOpenAd()
{
    if (!Ready())
        return;
    eng::Log::Info("ShowAppOpenAd");
    if (m_playInProgress) {
        eng::Log::Info("ad: no app-open ad during play");
        return;
    }
    for (PzAdsEntity* ads : m_adsList)
        if (ads->ShowAppOpenAd())
            break;
}

void PzAdsHandler::OnAppStateChanged(eng::AppState state)
{
    eng::Log::Info(std::string("App State is ") + (state == eng::AppState::Foreground ? "Foreground" : "Background"));
    if (state == eng::AppState::Foreground)
        ShowAppOpenAd();
}

PzAdsEntity* PzAdsHandler::GetAds(int adsType) const
{
    for (PzAdsEntity* ads : m_adsList)
        if (static_cast<int>(ads->m_adsType) == adsType)
            return ads;
    return nullptr;
}

PzAdsEntity* PzAdsHandler::GetIAvailable() const
{
    if (PzAdsEntity* preferred = GetAds(SHOW_I_TYPE); preferred && preferred->IsInterstitialLoaded())
        return preferred;
    for (PzAdsEntity* ads : m_adsList)
        if (ads->IsInterstitialLoaded())
            return ads;
    return nullptr;
}

PzAdsEntity* PzAdsHandler::GetRVAvailable() const
{
    if (PzAdsEntity* preferred = GetAds(SHOW_RV_TYPE); preferred && preferred->IsRewardedVideoLoaded())
        return preferred;
    for (PzAdsEntity* ads : m_adsList)
        if (ads->IsRewardedVideoLoaded())
            return ads;
    return nullptr;
}

void PzAdsHandler::Reflect(eng::Fields& f)
{
    f.Field("NoBanner", NoBanner);
    f.Field("NoVideo", NoVideo);
    f.Field("NoInterstitial", NoInterstitial);
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzAdsHandler)
