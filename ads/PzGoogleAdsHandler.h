#pragma once
// PzGoogleAdsHandler: the adapter over the mobile-ads SDK boundary (engine/sdk). It
// initialises the SDK, keeps one ad of each kind loaded, shows them when the ad handler
// asks and turns the SDK's events into status values and the reward-video callback.
// Events may arrive on the SDK's thread: they only store statuses (atomics) and call
// the callback; logging and clean-up go to the main thread through the SDK's executor.
#include "ads/PzAdsEntity.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class MobileAdsSdk;
class AppOpenAd;
class BannerAd;
class InterstitialAd;
class RewardedAd;
} // namespace eng

namespace Pz {

enum class AdStatus : int32_t { Invalid = -1, Requesting = 0, Loaded = 1, FailedToLoad = 2, Opened = 3, Started = 4, Closed = 5, Shown = 6 };

class PzGoogleAdsHandler;

// One interstitial slot; an empty ad unit identifier makes it inert.
class GGInterstitialAd {
public:
    std::shared_ptr<eng::InterstitialAd> m_interstitial;
    std::atomic<AdStatus> m_interstitialStatus{AdStatus::Invalid};
    std::string m_adUnitID;
    PzGoogleAdsHandler* m_googleAds = nullptr;

    void RequestNewAd();
    bool ShowInterstitial(bool bRequestNew);
    bool IsLoaded() const;
    bool IsShowing() const;
    // Shown and not closed yet.
    bool IsOnScreen() const;

private:
    friend class PzGoogleAdsHandler;
    std::atomic<uint64_t> m_generation{0}; // events of a replaced interstitial are dropped
    float m_onScreenSeconds = 0.0f;
};

class PzGoogleAdsHandler final : public PzAdsEntity {
public:
    static inline bool NoVideo = false;

    std::shared_ptr<eng::BannerAd> bannerView;
    std::array<GGInterstitialAd, 3> m_interstitials;
    std::shared_ptr<eng::RewardedAd> m_rewardedAd;
    std::shared_ptr<eng::AppOpenAd> m_appOpenAd;
    std::atomic<bool> m_isShowingAppOpenAd{false};
    std::atomic<AdStatus> m_videoStatus{AdStatus::Invalid};
    std::atomic<AdStatus> m_appOpenStatus{AdStatus::Invalid};
    std::atomic<AdStatus> m_bannerStatus{AdStatus::Invalid};
    bool m_noBanner = false;
    bool m_noInterstitial = false;
    bool m_noVideoAds = false;
    bool m_isBannerShowing = false;

    // The adapter; the first access constructs it, which initialises the SDK.
    static PzGoogleAdsHandler* Instance();
    // Tests: ends the SDK in use and the adapter.
    static void DestroyInstance();

    void RequestInterstitial() override;
    bool IsInterstitialLoaded() override;
    bool ShowInterstitial(bool bRequestNew) override;
    bool IsInterstitialShowing() override;
    bool RequestRewardBasedVideo() override;
    bool ShowRewardBasedVideo(bool bRequestNew) override;
    bool IsRewardedVideoLoaded() override;
    bool RequestAndLoadAppOpenAd() override;
    bool ShowAppOpenAd() override;
    bool ShowBanner() override;
    void HideBanner() override;
    void RequestBanner();
    void Start() override {}
    void OnUpdate() override;
    void OnAppPause(bool) override {}
    bool IsFullScreenAdOnScreen() override;

    void HandleInitCompleteAction();
    // Runs fn on the main thread at the next frame (the SDK's executor); any thread.
    void OnMainThread(std::function<void()> fn);
    void LogLater(std::string line);

    PzGoogleAdsHandler();

private:
    void EndVideoOnScreen(bool reportClosed);

    eng::MobileAdsSdk* m_sdk = nullptr; // the SDK this adapter was made over; it outlives the adapter's events

    std::atomic<uint64_t> m_videoSerial{0};  // the reward video created last
    std::atomic<uint64_t> m_shownVideo{0};   // the reward video on screen
    std::atomic<bool> m_videoOnScreen{false};
    float m_videoOnScreenSeconds = 0.0f;
    float m_appOpenOnScreenSeconds = 0.0f;
};

} // namespace Pz
