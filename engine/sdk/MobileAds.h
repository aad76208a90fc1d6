#pragma once
// The mobile-ads SDK boundary: what the game's ad adapter passes to an ad network and
// what it expects back. A phone build puts the real SDK behind it (see README.md); on
// the desktop, in tests and until one is installed, the test ad network serves.
//
// Threads: event handlers may run on any thread, as a real SDK raises them on its own.
// A handler only stores state (atomics) or hands work to RunOnMainThread. Handlers are
// set once, before the ad is loaded, and never changed afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Banner positions; the values are the SDK's.
enum class AdPosition : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
enum class AdOrientation : int { Unknown = 0, Portrait = 1, Landscape = 2 };
enum class AppState : int { Foreground = 0, Background = 1 };

struct AdRequest {}; // the empty request: no keywords, no targeting
struct AdError {
    std::string message;
};
struct AdReward {
    std::string type;
    double amount = 0.0;
};
struct AdValue {
    std::string currencyCode;
    int64_t valueMicros = 0;
};
struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
    int tagForChildDirectedTreatment = -1; // unspecified
};

// Each ad kind raises the subset it has. App-open ads: onOpening is "presented",
// onClosed "dismissed", onFailedToShow "failed to present".
struct AdEvents {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void(const AdReward&)> onEarnedReward;
    std::function<void()> onImpression;
    std::function<void(const AdValue&)> onPaid;
};

// Ad objects are used from the main thread; IsLoaded may be asked at any time.
class BannerAd {
public:
    virtual ~BannerAd() = default;
    virtual void SetEvents(AdEvents events) = 0;
    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(AdPosition position) = 0;
    virtual void Destroy() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void SetEvents(AdEvents events) = 0;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void SetEvents(AdEvents events) = 0;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void SetEvents(AdEvents events) = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class MobileAdsSdk {
public:
    virtual ~MobileAdsSdk() = default;

    virtual void SetAppPauseOnBackground(bool pause) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    // onComplete may run on any thread.
    virtual void Initialize(std::function<void()> onComplete) = 0;

    virtual std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
    // done gets the ad, or none and the error; it may run on any thread.
    using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd> ad, const AdError* error)>;
    virtual void LoadAppOpenAd(const std::string& adUnitId, AdOrientation orientation, const AdRequest& request,
                               AppOpenLoaded done) = 0;

    // The application went to the foreground or the background; may run on any thread.
    virtual void SetAppStateListener(std::function<void(AppState)> listener) = 0;
    // Runs fn on the engine's main thread at the start of a later frame.
    virtual void RunOnMainThread(std::function<void()> fn) = 0;
};

// The SDK in use. The first Get() without an installed one makes the test ad network.
class MobileAds {
public:
    static MobileAdsSdk& Get();
    static void Install(std::unique_ptr<MobileAdsSdk> sdk);
    // Shuts the SDK in use down (tests; the end of a run).
    static void Reset();
    static bool IsInstalled();
};

} // namespace eng
