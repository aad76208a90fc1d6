#include "ads/PzGoogleAdsHandler.h"

#include "ads/PzAdsHandler.h"
#include "ads/PzGoogleMobileAdsIDSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/sdk/MobileAds.h"

#include <sstream>

namespace Pz {
namespace {

std::unique_ptr<PzGoogleAdsHandler>& Slot()
{
    static std::unique_ptr<PzGoogleAdsHandler> instance;
    return instance;
}

eng::MobileAdsSdk& Sdk() { return eng::MobileAds::Get(); }

// How long a full-screen ad may stay up without its network reporting its end.
float ShowTimeout() { return eng::Settings::GetFloat("ads.show_timeout_seconds", 90.0f); }

std::string Amount(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace

PzGoogleAdsHandler* PzGoogleAdsHandler::Instance()
{
    std::unique_ptr<PzGoogleAdsHandler>& slot = Slot();
    if (!slot)
        slot = std::make_unique<PzGoogleAdsHandler>();
    return slot.get();
}

void PzGoogleAdsHandler::DestroyInstance()
{
    // The SDK goes first: no event of it may reach the adapter after this.
    eng::MobileAds::Reset();
    Slot().reset();
}

void PzGoogleAdsHandler::OnMainThread(std::function<void()> fn) { m_sdk->RunOnMainThread(std::move(fn)); }

void PzGoogleAdsHandler::LogLater(std::string line)
{
    OnMainThread([line = std::move(line)] { eng::Log::Info(line); });
}

PzGoogleAdsHandler::PzGoogleAdsHandler()
{
    m_adsType = Ads::Google;
    for (GGInterstitialAd& slot : m_interstitials)
        slot.m_googleAds = this;
    eng::MobileAdsSdk& sdk = Sdk();
    m_sdk = &sdk;
    sdk.SetAppPauseOnBackground(true);
    eng::RequestConfiguration configuration;
    configuration.testDeviceIds = {"SIMULATOR", eng::Settings::GetString("ads.test_device")};
    configuration.tagForChildDirectedTreatment = -1;
    sdk.SetRequestConfiguration(configuration);
    // The completion may come on the SDK's thread; the requests it starts belong to the main one.
    sdk.Initialize([this] { OnMainThread([this] { HandleInitCompleteAction(); }); });
    m_interstitials[0].m_adUnitID = PzGoogleMobileAdsIDSettings::InterstitialID();
}

void PzGoogleAdsHandler::HandleInitCompleteAction()
{
    RequestBanner();
    RequestAndLoadAppOpenAd();
    RequestInterstitial();
    RequestRewardBasedVideo();
    HideBanner();
}

// ---- banner ----

void PzGoogleAdsHandler::RequestBanner()
{
    if (m_noBanner)
        return;
    m_isBannerShowing = false;
    const std::string id = PzGoogleMobileAdsIDSettings::BannerID();
    if (id.empty())
        return;
    if (bannerView)
        bannerView->Destroy();
    bannerView = Sdk().CreateBanner(id, static_cast<eng::AdPosition>(PzGoogleMobileAdsIDSettings::BannerPosition()));
    eng::AdEvents events;
    events.onLoaded = [this] {
        m_bannerStatus = AdStatus::Loaded;
        OnMainThread([this] {
            eng::Log::Info("HandleAdLoaded event received");
            eng::Log::Info("HandleAdOpened event received");
            if (m_isBannerShowing) // asked for before it had loaded: on screen now
                ++PzAdsHandler::s_counts.bannerShows;
        });
    };
    events.onFailedToLoad = [this](const eng::AdError& e) {
        m_bannerStatus = AdStatus::FailedToLoad;
        LogLater("HandleFailedToReceiveAd event received with message: " + e.message);
    };
    events.onClosed = [this] {
        m_bannerStatus = AdStatus::Closed;
        LogLater("HandleAdClosed event received");
    };
    bannerView->SetEvents(std::move(events));
    eng::Log::Info("RequestBanner " + id);
    bannerView->Load(eng::AdRequest{});
    m_bannerStatus = AdStatus::Requesting;
}

bool PzGoogleAdsHandler::ShowBanner()
{
    if (m_noBanner || m_isBannerShowing)
        return true;
    if (!bannerView)
        return false;
    bannerView->SetPosition(eng::AdPosition::Bottom);
    bannerView->Show();
    m_isBannerShowing = true;
    if (m_bannerStatus.load() == AdStatus::Loaded)
        ++PzAdsHandler::s_counts.bannerShows;
    return true;
}

void PzGoogleAdsHandler::HideBanner()
{
    if (m_noBanner)
        return;
    if (bannerView)
        bannerView->Hide();
    m_isBannerShowing = false;
}

// ---- interstitials ----

void GGInterstitialAd::RequestNewAd()
{
    if (m_adUnitID.empty() || (m_interstitial && m_interstitial->IsLoaded()))
        return;
    // The one on screen stays until it has closed: replacing it would lose its close.
    if (IsOnScreen())
        return;
    if (m_interstitial)
        m_interstitial->Destroy();
    const uint64_t generation = ++m_generation;
    m_interstitial = Sdk().CreateInterstitial(m_adUnitID);
    const auto current = [this, generation] { return m_generation.load() == generation; };
    eng::AdEvents events;
    events.onLoaded = [this, current] {
        if (!current())
            return;
        m_interstitialStatus = AdStatus::Loaded;
        m_googleAds->LogLater("HandleInterstitialLoaded event received");
    };
    events.onFailedToLoad = [this, current](const eng::AdError& e) {
        if (!current())
            return;
        m_interstitialStatus = AdStatus::FailedToLoad;
        m_googleAds->LogLater("HandleInterstitialFailedToLoad event received with message: " + e.message);
    };
    events.onOpening = [this, current] {
        if (!current())
            return;
        m_interstitialStatus = AdStatus::Opened;
        m_googleAds->LogLater("HandleInterstitialOpened event received");
    };
    events.onClosed = [this, current] {
        if (!current())
            return;
        m_interstitialStatus = AdStatus::Closed;
        // The clock restart reads the game clock and logs: main thread.
        m_googleAds->OnMainThread([this] {
            eng::Log::Info("HandleInterstitialClosed event received");
            m_googleAds->OnInterstitialEnd();
        });
    };
    m_interstitial->SetEvents(std::move(events));
    m_interstitial->Load(eng::AdRequest{});
    m_interstitialStatus = AdStatus::Requesting;
}

bool GGInterstitialAd::ShowInterstitial(bool bRequestNew)
{
    if (m_adUnitID.empty() || !m_interstitial)
        return false;
    if (m_interstitial->IsLoaded()) {
        m_onScreenSeconds = 0.0f;
        m_interstitialStatus = AdStatus::Started;
        m_interstitial->Show();
        return true;
    }
    if (bRequestNew && m_interstitialStatus.load() != AdStatus::Requesting)
        RequestNewAd();
    eng::Log::Info("Interstitial is not ready yet");
    return false;
}

bool GGInterstitialAd::IsLoaded() const { return !m_adUnitID.empty() && m_interstitial && m_interstitial->IsLoaded(); }

bool GGInterstitialAd::IsShowing() const
{
    return !m_adUnitID.empty() && m_interstitial && m_interstitialStatus.load() == AdStatus::Started;
}

bool GGInterstitialAd::IsOnScreen() const
{
    const AdStatus s = m_interstitialStatus.load();
    return !m_adUnitID.empty() && m_interstitial && (s == AdStatus::Started || s == AdStatus::Opened);
}

void PzGoogleAdsHandler::RequestInterstitial()
{
    if (m_noInterstitial)
        return;
    for (GGInterstitialAd& slot : m_interstitials)
        slot.RequestNewAd();
}

bool PzGoogleAdsHandler::IsInterstitialLoaded()
{
    for (const GGInterstitialAd& slot : m_interstitials)
        if (slot.IsLoaded())
            return true;
    return false;
}

bool PzGoogleAdsHandler::ShowInterstitial(bool bRequestNew)
{
    bool shown = false;
    for (GGInterstitialAd& slot : m_interstitials)
        if (slot.IsLoaded()) {
            shown = slot.ShowInterstitial(bRequestNew);
            break;
        }
    if (bRequestNew)
        RequestInterstitial();
    return shown;
}

bool PzGoogleAdsHandler::IsInterstitialShowing()
{
    for (const GGInterstitialAd& slot : m_interstitials)
        if (slot.IsShowing())
            return true;
    return false;
}

// ---- reward videos ----

bool PzGoogleAdsHandler::RequestRewardBasedVideo()
{
    if (m_noVideoAds || NoVideo)
        return false;
    if (m_rewardedAd && m_rewardedAd->IsLoaded())
        return false;
    if (m_videoStatus.load() == AdStatus::Requesting)
        return false;
    const std::string id = PzGoogleMobileAdsIDSettings::RewardedID();
    if (id.empty() || id == "unused") {
        m_noVideoAds = true;
        return false;
    }
    const uint64_t serial = ++m_videoSerial;
    m_rewardedAd = Sdk().CreateRewarded(id);
    // Events of a video other than the one requested last (loading) or shown last
    // (results) are stale and dropped.
    const auto loading = [this, serial] { return m_videoSerial.load() == serial; };
    const auto shown = [this, serial] { return m_shownVideo.load() == serial; };
    eng::AdEvents events;
    events.onLoaded = [this, loading] {
        if (!loading())
            return;
        m_videoStatus = AdStatus::Loaded;
        LogLater("HandleRewardedAdLoaded event received");
    };
    events.onFailedToLoad = [this, loading](const eng::AdError& e) {
        if (!loading())
            return;
        m_videoStatus = AdStatus::FailedToLoad;
        LogLater("HandleRewardedAdFailedToLoad event received with message: " + e.message);
    };
    events.onOpening = [this, shown] {
        if (!shown())
            return;
        m_videoStatus = AdStatus::Opened;
        LogLater("HandleRewardedAdOpening event received");
    };
    events.onFailedToShow = [this, shown](const eng::AdError& e) {
        if (!shown())
            return;
        LogLater("HandleRewardedAdFailedToShow event received with message: " + e.message);
        m_videoStatus = AdStatus::Closed;
        EndVideoOnScreen(true);
    };
    events.onEarnedReward = [this, shown](const eng::AdReward& r) {
        if (!shown())
            return;
        LogLater("HandleRewardedAdRewarded event received for " + Amount(r.amount) + " " + r.type);
        m_videoStatus = AdStatus::Shown;
        if (m_OnVideoResult)
            m_OnVideoResult(true, false);
    };
    events.onClosed = [this, shown] {
        if (!shown())
            return;
        LogLater("HandleRewardedAdClosed event received");
        m_videoStatus = AdStatus::Closed;
        EndVideoOnScreen(true);
    };
    m_rewardedAd->SetEvents(std::move(events));
    eng::Log::Info("RequestRewardBasedVideo " + id);
    m_rewardedAd->Load(eng::AdRequest{});
    m_videoStatus = AdStatus::Requesting;
    return true;
}

void PzGoogleAdsHandler::EndVideoOnScreen(bool reportClosed)
{
    // Only the first end counts: a close after a give-up (or the reverse) says nothing new.
    if (!m_videoOnScreen.exchange(false))
        return;
    if (reportClosed && m_OnVideoResult)
        m_OnVideoResult(false, true);
}

bool PzGoogleAdsHandler::ShowRewardBasedVideo(bool bRequestNew)
{
    if (!m_rewardedAd)
        return false;
    if (m_rewardedAd->IsLoaded()) {
        m_shownVideo = m_videoSerial.load();
        m_videoOnScreenSeconds = 0.0f;
        m_videoOnScreen = true;
        std::shared_ptr<eng::RewardedAd> video = std::move(m_rewardedAd);
        m_rewardedAd = nullptr; // the next request makes a new one
        video->Show();
        eng::Log::Info("Finished Reward based video");
        return true;
    }
    if (bRequestNew && m_videoStatus.load() != AdStatus::Requesting)
        RequestRewardBasedVideo();
    eng::Log::Info("Reward based video ad is not ready yet");
    eng::Log::Info("Finished Reward based video");
    return false;
}

bool PzGoogleAdsHandler::IsRewardedVideoLoaded() { return m_rewardedAd && m_rewardedAd->IsLoaded(); }

// ---- app-open ad ----

bool PzGoogleAdsHandler::RequestAndLoadAppOpenAd()
{
    if (m_appOpenAd)
        return false;
    const std::string id = PzGoogleMobileAdsIDSettings::AppOpenID();
    eng::Log::Info("Requesting App Open Ad " + id);
    if (id.empty() || m_appOpenStatus.load() == AdStatus::Requesting)
        return false;
    m_appOpenStatus = AdStatus::Requesting;
    Sdk().LoadAppOpenAd(id, static_cast<eng::AdOrientation>(PzGoogleMobileAdsIDSettings::ScreenOrientation()),
                        eng::AdRequest{}, [this](std::shared_ptr<eng::AppOpenAd> ad, const eng::AdError* error) {
                            m_appOpenStatus = AdStatus::Requesting;
                            if (error || !ad) {
                                const std::string message = error ? error->message : "no ad";
                                OnMainThread([this, message] {
                                    eng::Log::Info("AppOpenAd load failed, error: " + message);
                                    m_appOpenStatus = AdStatus::FailedToLoad;
                                });
                                return;
                            }
                            // The held ad is the main thread's: it is stored there.
                            OnMainThread([this, ad] {
                                m_appOpenAd = ad;
                                eng::Log::Info("AppOpenAd loaded. Please background the app and return.");
                                m_appOpenStatus = AdStatus::Loaded;
                            });
                        });
    return true;
}

bool PzGoogleAdsHandler::ShowAppOpenAd()
{
    if (m_isShowingAppOpenAd.load())
        return true;
    if (!m_appOpenAd)
        return false;
    eng::AdEvents events;
    events.onClosed = [this] {
        m_isShowingAppOpenAd = false;
        OnMainThread([this] {
            eng::Log::Info("AppOpenAd dismissed.");
            if (m_appOpenAd)
                m_appOpenAd->Destroy();
            m_appOpenAd = nullptr;
        });
    };
    events.onFailedToShow = [this](const eng::AdError& e) {
        m_isShowingAppOpenAd = false;
        OnMainThread([this, message = e.message] {
            eng::Log::Info("AppOpenAd present failed, error: " + message);
            if (m_appOpenAd)
                m_appOpenAd->Destroy();
            m_appOpenAd = nullptr;
        });
    };
    events.onOpening = [this] {
        m_isShowingAppOpenAd = true;
        LogLater("AppOpenAd presented.");
    };
    events.onImpression = [this] { LogLater("AppOpenAd recorded an impression."); };
    events.onPaid = [this](const eng::AdValue& v) {
        LogLater("AppOpenAd received a paid event. (currency: " + v.currencyCode + ", value: " +
                 std::to_string(v.valueMicros));
    };
    m_appOpenAd->SetEvents(std::move(events));
    // On screen from the show call, so that a second resume does not show it twice.
    m_isShowingAppOpenAd = true;
    m_appOpenOnScreenSeconds = 0.0f;
    ++PzAdsHandler::s_counts.appOpen;
    m_appOpenAd->Show();
    return true;
}

// ---- every frame ----

bool PzGoogleAdsHandler::IsFullScreenAdOnScreen()
{
    if (m_videoOnScreen.load() || m_isShowingAppOpenAd.load())
        return true;
    for (const GGInterstitialAd& slot : m_interstitials)
        if (slot.IsOnScreen())
            return true;
    return false;
}

void PzGoogleAdsHandler::OnUpdate()
{
    // A network that never reports the end of an ad must not hold the game forever.
    const float dt = eng::Time::unscaledDeltaTime;
    const float limit = ShowTimeout();
    for (GGInterstitialAd& slot : m_interstitials) {
        if (!slot.IsOnScreen()) {
            slot.m_onScreenSeconds = 0.0f;
            continue;
        }
        if ((slot.m_onScreenSeconds += dt) > limit) {
            eng::Log::Error("ad: the interstitial reported no close within " + std::to_string(static_cast<int>(limit)) +
                            " s; given up");
            ++slot.m_generation; // its late events are dropped
            slot.m_interstitialStatus = AdStatus::Closed;
            OnInterstitialEnd();
        }
    }
    if (m_videoOnScreen.load() && (m_videoOnScreenSeconds += dt) > limit) {
        eng::Log::Error("ad: the reward video reported no end within " + std::to_string(static_cast<int>(limit)) +
                        " s; given up, not earned");
        m_shownVideo = 0; // its late events are dropped
        m_videoStatus = AdStatus::Closed;
        m_videoOnScreen = false;
        if (m_OnVideoResult)
            m_OnVideoResult(false, true);
    }
    if (m_isShowingAppOpenAd.load() && (m_appOpenOnScreenSeconds += dt) > limit) {
        eng::Log::Error("ad: the app-open ad reported no dismissal within " + std::to_string(static_cast<int>(limit)) +
                        " s; given up");
        m_isShowingAppOpenAd = false;
    }
}

} // namespace Pz
