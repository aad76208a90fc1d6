#pragma once
// PzAdsHandler: the one way the game shows ads (banner, interstitials, reward videos,
// the app-open ad). It keeps the network adapters, paces interstitials by whole seconds
// of game clock (the thresholds come from the remote configuration store), and turns
// an adapter's reward-video events, which may come from another thread, into flags
// that the game manager polls every frame. While a full-screen ad is on screen it
// holds the game's time and sound. Main thread, except OnPzVideoResult.
#include "app/Singleton.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
enum class AppState : int;
}

namespace Pz {

class PzAdsEntity;

enum class VIDEO_AD_STATUS : int32_t { INVALID = -1, WAITTING = 0, FAILED = 1, SUCCESS = 2 };

// What this run has put on screen, for the run report.
struct PzAdCounts {
    int interstitial = 0;
    int rewarded = 0;
    int appOpen = 0;
    int bannerShows = 0;
};

class PzAdsHandler : public Singleton<PzAdsHandler> {
public:
    using Counts = PzAdCounts;

    bool NoBanner = false;
    bool NoVideo = false;
    bool NoInterstitial = false;
    bool IgnoreInterstitial = false;

    bool m_firstAdShown = false;
    bool m_isFirstPlay = true;
    int32_t m_lastAdsTime = 0;

    static inline int SHOW_I_TYPE = 0;  // PzAdsEntity::Ads::Google
    static inline int SHOW_RV_TYPE = 0;

    // The instance when one exists; never creates one (callers that only report to
    // the handler, and the game without a boot, stay ad-free).
    static PzAdsHandler* Live();
    static bool IsReady();

    // For pages: the banner calls, nothing without a handler.
    static void ShowBannerIfAny();
    static void HideBannerIfAny();

    void InitAd();
    void ShowBanner();
    void HideBanner();
    bool ShowInterstitial(bool bRequestNew, bool mustShow);
    bool ShouldShowInsterstitial() const;
    bool IsInterstitialLoaded() const;
    bool IsInterstitialShowing() const;
    void RequestInterstitial();
    void OnShowAd();
    void ResetTimer(int extraDelay);
    void OnFirstPlay();
    bool IsRewardBasedVideoLoaded() const;
    void RequestRewaredVideo();
    void ShowRewardBasedVideo(bool bRequestNew);
    bool IsRewaredVideoFinished() const;
    bool IsRewaredVideoShown() const;
    void ResetRewardedVideoFlags();
    // Adapter callback; any thread.
    void OnPzVideoResult(bool success, bool finished);
    void RequestAndLoadAppOpenAd();
    void ShowAppOpenAd();
    void OnAppStateChanged(eng::AppState state);
    int GetIShowType() const { return SHOW_I_TYPE; }
    static int GetIShow() { return SHOW_I_TYPE; }
    static int GetRewardedVideoShow() { return SHOW_RV_TYPE; }

    // From a level's first tap to its outcome no interstitial or app-open ad may start.
    void SetPlayInProgress(bool inPlay) { m_playInProgress = inPlay; }
    bool IsPlayInProgress() const { return m_playInProgress; }
    // Any full-screen ad is on screen.
    bool IsAdOnScreen() const;

    VIDEO_AD_STATUS VideoResult() const;
    const std::vector<PzAdsEntity*>& Adapters() const { return m_adsList; }
    // Tests: an adapter of their own instead of the mobile-ads one.
    void AddAdapter(PzAdsEntity* adapter);
    static inline Counts s_counts; // the adapters count what they put on screen
    // Where "ad: interstitial shown at <s>" goes: a run report prints it with its own
    // lines (whatever the log switch); without one it is logged.
    static inline std::function<void(const std::string&)> s_shownLine;
    // Tests and tools: the ad layer back to the start of a run (the adapter, its SDK,
    // the singleton, the counts). Call after the engine was reset.
    static void ResetRunState();
    static const Counts& RunCounts() { return s_counts; }
    static void ResetRunCounts() { s_counts = {}; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
    void Reflect(eng::Fields& f) override;

private:
    // The reward-video flags live apart from the component: an adapter's callback,
    // from whatever thread, must never reach a destroyed handler.
    struct VideoFlags {
        std::atomic<bool> finished{false};
        std::atomic<bool> showing{false};
        std::atomic<int32_t> result{static_cast<int32_t>(VIDEO_AD_STATUS::INVALID)};
        void Apply(bool success, bool finished);
    };
    void Bind(PzAdsEntity& adapter);

    bool Ready() const;
    PzAdsEntity* GetAds(int adsType) const;
    PzAdsEntity* GetIAvailable() const;
    PzAdsEntity* GetRVAvailable() const;
    void HoldGameWhileAdIsUp();
    static int GameClock();

    std::vector<PzAdsEntity*> m_adsList;
    std::shared_ptr<VideoFlags> m_video = std::make_shared<VideoFlags>();
    bool m_playInProgress = false;
    bool m_holding = false;
    float m_heldTimeScale = 1.0f;
    bool m_heldAudioPause = false;
};

} // namespace Pz
