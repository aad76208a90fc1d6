#pragma once
// TestAdNetwork: the ad network of development builds, the desktop and the tests, in
// the way ad SDKs serve test ads. Loads really take time and fail to fill at a set
// rate; ads show as full-screen creatives drawn by the interface toolkit and labelled
// TEST AD (templates assets/UIs/TestAd*.json).
//
// Its "server" runs on a thread of its own where threads exist: every event (loaded,
// failed, opened, closed, reward earned, app state) is raised there, as a real SDK's.
// Time is the network's own: the frames' unscaled time, added at the start of every
// frame (an EngineSystem); when a job is due by then the frame wakes the server and waits
// until it has raised every such event (frames with nothing due never cross threads). So the events cross threads, yet a headless run stays
// the same frame for frame. Without threads (a browser build without them) the same
// events are raised at that point on the main thread.
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/sdk/MobileAds.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class TestAdPresenter;
struct TestAdState;

class TestAdNetwork final : public MobileAdsSdk, public EngineSystem {
public:
    struct Options {
        float fillRate = 1.0f;                 // chance that a load fills
        float loadSeconds = 1.0f;              // time a load takes
        float initSeconds = 0.1f;              // time the SDK takes to initialise
        float interstitialCloseSeconds = 3.0f; // the close button appears after this
        float videoSeconds = 6.0f;             // a reward video's length
        // Frequency cap, as ad units have: after a reward video was shown no other one
        // fills for this long (0: no cap).
        float rewardedCapSeconds = 60.0f;
        bool silent = false;                   // never reports the end of a full-screen ad
        bool threaded = true;                  // raise events on the network's thread
        uint64_t seed = 1;                     // fill draws
        // ads.test.fill_rate, .load_seconds, .interstitial_close_seconds,
        // .video_seconds, .rewarded_cap_seconds, .silent, .threaded, .seed; bad values
        // are logged and clamped.
        static Options FromSettings();
    };

    explicit TestAdNetwork(Options options);
    ~TestAdNetwork() override;

    void SetAppPauseOnBackground(bool pause) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void Initialize(std::function<void()> onComplete) override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
    void LoadAppOpenAd(const std::string& adUnitId, AdOrientation orientation, const AdRequest& request,
                       AppOpenLoaded done) override;
    void SetAppStateListener(std::function<void(AppState)> listener) override;
    void RunOnMainThread(std::function<void()> fn) override;

    // EngineSystem: the frame's time reaches the server; then the main-thread queue runs.
    void BeginFrame() override;
    // The same without the engine (tests drive the network directly).
    void Advance(float seconds);

    const Options& options() const { return m_options; }
    double Now() const;

    // Main thread, for the presenter and the ad objects.
    void Post(float delaySeconds, std::function<void()> job); // raised on the server
    bool DrawFill();                                           // one fill draw
    bool RewardedCapped() const;                               // inside the frequency cap
    void OnRewardedShown();
    TestAdPresenter* Presenter();                              // made when first needed
    void RaiseAppState(AppState state);
    // One event of an ad, raised on the server at the next frame unless it was destroyed.
    void RaiseEvent(const std::shared_ptr<TestAdState>& ad, std::function<void(const AdEvents&)> event);

private:
    void ServerLoop();
    bool JobDue() const; // under m_mutex
    void RunDueJobs(std::unique_lock<std::mutex>& lock);
    void DrainMainThread();

    Options m_options;
    uint64_t m_rng;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::map<std::pair<double, uint64_t>, std::function<void()>> m_jobs;
    uint64_t m_seq = 0;
    double m_now = 0.0;
    double m_lastRewardedShown = -1e30;
    uint64_t m_tick = 0;       // frames handed to the server
    uint64_t m_tickDone = 0;   // frames the server has finished
    bool m_stop = false;
    std::thread m_server;
    std::vector<std::function<void()>> m_mainQueue;
    std::vector<std::function<void()>> m_draining; // main thread only
    std::function<void(AppState)> m_appStateListener;
    RequestConfiguration m_requestConfiguration;
    bool m_registered = false;
    Ref<TestAdPresenter> m_presenter;
};

} // namespace eng
