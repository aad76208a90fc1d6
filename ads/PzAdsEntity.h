#pragma once
// PzAdsEntity: one ad network as the ad handler sees it. Adapters derive from it and
// report reward-video results through m_OnVideoResult (sussces, finished), which may
// be called from the network's own thread.
#include <functional>

namespace Pz {

class PzAdsEntity {
public:
    enum class Ads : int { Invalid = -1, Google = 0 }; // 1..6: networks without an adapter here

    using VideoResult = std::function<void(bool sussces, bool finished)>;

    PzAdsEntity() = default;
    virtual ~PzAdsEntity() = default;

    Ads m_adsType = Ads::Invalid;
    VideoResult m_OnVideoResult; // set once by the ad handler, before any video

    virtual void RequestInterstitial() = 0;
    virtual bool IsInterstitialLoaded() = 0;
    virtual bool ShowInterstitial(bool bRequestNew) = 0;
    virtual bool IsInterstitialShowing() = 0;
    virtual bool RequestRewardBasedVideo() = 0;
    virtual bool ShowRewardBasedVideo(bool bRequestNew) = 0;
    virtual bool IsRewardedVideoLoaded() = 0;
    virtual bool RequestAndLoadAppOpenAd() = 0;
    virtual bool ShowAppOpenAd() = 0;
    virtual bool ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void Start() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnAppPause(bool isPaused) = 0;

    // Any full-screen ad of this network is on screen (from the show call to its
    // close): the game holds its time and sound meanwhile.
    virtual bool IsFullScreenAdOnScreen() { return false; }

    // One of this adapter's interstitials was closed: the handler's clock restarts.
    void OnInterstitialEnd();
};

} // namespace Pz
