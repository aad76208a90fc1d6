// The ad handler: interstitial pacing by whole seconds of game clock, its restarts, the
// switches that refuse, and the reward-video result flags.
#include "tests/ads/AdsTestSupport.h"

#include "engine/audio/AudioListener.h"
#include "services/PzRemoteCfgs.h"

#include <thread>

namespace {

using adstest::AdsTest;
using adstest::Fill;
using Pz::PzAdsHandler;
using Pz::VIDEO_AD_STATUS;

class AdsHandlerTest : public AdsTest {
protected:
    // A handler with an interstitial loaded and play started at game clock `start`.
    PzAdsHandler* ReadyAt(float start)
    {
        PzAdsHandler* h = Boot();
        auto ad = m_sdk->Last("interstitial");
        EXPECT_NE(ad, nullptr);
        if (ad)
            Fill(*ad);
        SetClock(start);
        h->OnFirstPlay();
        return h;
    }
    void CloseInterstitial()
    {
        auto ad = m_sdk->Last("interstitial");
        ad->events.onClosed();
        m_sdk->DrainMainThread();
    }
};

TEST_F(AdsHandlerTest, PacingTable)
{
    struct Case {
        int firstAd;     // stored first_ad_seconds (-1: never stored, 40)
        float elapsed;   // game clock since the first game start
        bool shown;
    };
    const Case cases[] = {{-1, 39.9f, false}, {-1, 40.0f, true}, {30, 29.0f, false}, {30, 30.5f, true},
                          {0, 0.0f, true},   {-1, 0.0f, false}};
    for (const Case& c : cases) {
        Pz::PzAdsHandler::ResetRunState();
        eng::Prefs::DeleteAll();
        if (c.firstAd >= 0)
            Pz::PzRemoteCfgs::SetFirstAdSeconds(c.firstAd);
        PzAdsHandler* h = ReadyAt(100.0f);
        SetClock(100.0f + c.elapsed);
        EXPECT_EQ(h->ShowInterstitial(true, false), c.shown) << c.firstAd << " after " << c.elapsed << " s";
        EXPECT_EQ(m_sdk->Last("interstitial")->shows, c.shown ? 1 : 0);
        eng::Engine::ResetAll();
    }
}

TEST_F(AdsHandlerTest, AClosedInterstitialRestartsTheClockAtTheFrequency)
{
    Pz::PzRemoteCfgs::SetAdFequencySeconds(60);
    PzAdsHandler* h = ReadyAt(10.0f);
    SetClock(50.0f);
    ASSERT_TRUE(h->ShowInterstitial(true, false));
    EXPECT_TRUE(Logged("ad: interstitial shown at 50"));
    EXPECT_TRUE(Logged("ResetICount 605")); // the frequency, then the delay, nothing between
    SetClock(52.0f);
    CloseInterstitial();
    EXPECT_TRUE(Logged("HandleInterstitialClosed event received"));
    EXPECT_TRUE(Logged("ResetICount 600"));
    Fill(*m_sdk->Last("interstitial")); // the new one asked for after the show
    SetClock(52.0f + 59.0f);
    EXPECT_FALSE(h->ShowInterstitial(true, false));
    SetClock(52.0f + 60.0f);
    EXPECT_TRUE(h->ShowInterstitial(true, false));
}

TEST_F(AdsHandlerTest, OnFirstPlayRestartsTheClockOncePerRun)
{
    PzAdsHandler* h = ReadyAt(10.0f);
    SetClock(45.0f);
    h->OnFirstPlay(); // a later game start: no restart
    SetClock(50.0f);
    EXPECT_TRUE(h->ShouldShowInsterstitial());
    EXPECT_EQ(CountLogged("ResetICount 400"), 1);
}

TEST_F(AdsHandlerTest, MustShowOverridesOnlyThePacing)
{
    PzAdsHandler* h = ReadyAt(10.0f);
    h->NoInterstitial = true;
    EXPECT_FALSE(h->ShowInterstitial(true, true));
    h->NoInterstitial = false;
    EXPECT_TRUE(h->ShowInterstitial(true, true)); // 0 s after the first game start
}

TEST_F(AdsHandlerTest, IgnoreInterstitialSwallowsOneCallWithoutARequest)
{
    PzAdsHandler* h = ReadyAt(10.0f);
    SetClock(60.0f);
    h->IgnoreInterstitial = true;
    const int requests = m_sdk->Count("interstitial");
    EXPECT_FALSE(h->ShowInterstitial(true, true));
    EXPECT_FALSE(h->IgnoreInterstitial);
    EXPECT_EQ(m_sdk->Count("interstitial"), requests);
    EXPECT_TRUE(h->ShowInterstitial(true, false));
}

TEST_F(AdsHandlerTest, NoInterstitialOrAppOpenAdDuringPlay)
{
    PzAdsHandler* h = ReadyAt(10.0f);
    SetClock(200.0f);
    h->SetPlayInProgress(true);
    EXPECT_FALSE(h->ShowInterstitial(true, true));
    EXPECT_EQ(m_sdk->Last("interstitial")->shows, 0);
    ASSERT_EQ(m_errors.size(), 1u);
    h->SetPlayInProgress(false);
    EXPECT_TRUE(h->ShowInterstitial(true, false));
}

TEST_F(AdsHandlerTest, NotLoadedRequestsANewOneWhenAsked)
{
    PzAdsHandler* h = Boot();
    SetClock(100.0f);
    h->OnFirstPlay();
    SetClock(200.0f);
    auto pending = m_sdk->Last("interstitial");
    pending->events.onFailedToLoad(eng::AdError{"No fill."});
    m_sdk->DrainMainThread();
    EXPECT_TRUE(Logged("HandleInterstitialFailedToLoad event received with message: No fill."));
    EXPECT_FALSE(h->ShowInterstitial(true, false));
    EXPECT_EQ(m_sdk->Count("interstitial"), 2); // the failed one replaced by a new request
    EXPECT_TRUE(m_sdk->Last("interstitial")->loads == 1);
}

TEST_F(AdsHandlerTest, RewardResultSequence)
{
    struct Case {
        std::vector<std::pair<bool, bool>> events;
        bool finished;
        VIDEO_AD_STATUS result;
    };
    const Case cases[] = {
        {{{true, false}, {false, true}}, true, VIDEO_AD_STATUS::SUCCESS}, // earned, then closed
        {{{false, true}}, true, VIDEO_AD_STATUS::FAILED},                  // closed early
        {{{true, false}}, false, VIDEO_AD_STATUS::SUCCESS},                // earned, still on screen
        {{}, false, VIDEO_AD_STATUS::WAITTING},
    };
    PzAdsHandler* h = Boot();
    for (const Case& c : cases) {
        Fill(*m_sdk->Last("rewarded"));
        ASSERT_TRUE(h->IsRewardBasedVideoLoaded());
        h->ShowRewardBasedVideo(false);
        ASSERT_EQ(h->VideoResult(), VIDEO_AD_STATUS::WAITTING);
        auto video = m_sdk->Last("rewarded");
        for (auto [earned, closed] : c.events) {
            if (earned)
                video->events.onEarnedReward(eng::AdReward{"Reward", 1.0});
            else
                video->events.onClosed();
        }
        EXPECT_EQ(h->IsRewaredVideoFinished(), c.finished);
        EXPECT_EQ(h->VideoResult(), c.result);
        EXPECT_EQ(h->IsRewaredVideoShown(), c.result == VIDEO_AD_STATUS::SUCCESS);
        h->ResetRewardedVideoFlags();
        EXPECT_EQ(h->VideoResult(), VIDEO_AD_STATUS::INVALID);
        h->RequestRewaredVideo();
    }
}

// The SDK's thread reports while the main thread polls, as the game manager does every
// frame (the ThreadSanitizer build checks the handover).
TEST_F(AdsHandlerTest, AResultFromTheSdkThreadReachesThePollingThread)
{
    PzAdsHandler* h = Boot();
    Fill(*m_sdk->Last("rewarded"));
    h->ShowRewardBasedVideo(false);
    auto video = m_sdk->Last("rewarded");
    std::thread sdkThread([video] {
        video->events.onOpening();
        video->events.onEarnedReward(eng::AdReward{"Reward", 1.0});
        video->events.onClosed();
    });
    while (!h->IsRewaredVideoFinished())
        std::this_thread::yield();
    sdkThread.join();
    EXPECT_TRUE(h->IsRewaredVideoShown());
    m_sdk->DrainMainThread(); // the logs, on the main thread
    EXPECT_TRUE(Logged("HandleRewardedAdRewarded event received for 1 Reward"));
    EXPECT_TRUE(Logged("HandleRewardedAdClosed event received"));
}

TEST_F(AdsHandlerTest, AppOpenAdOnForegroundOnly)
{
    PzAdsHandler* h = Boot();
    m_sdk->initComplete();
    m_sdk->DrainMainThread(); // the init's requests run on the main thread
    ASSERT_TRUE(m_sdk->appOpenDone);
    auto appOpen = std::make_shared<adstest::FakeAd>();
    m_sdk->appOpenDone(std::make_shared<adstest::FakeSdk::AppOpen>(appOpen), nullptr);
    m_sdk->DrainMainThread();
    EXPECT_TRUE(Logged("AppOpenAd loaded. Please background the app and return."));
    m_sdk->appState(eng::AppState::Background);
    m_sdk->DrainMainThread();
    EXPECT_TRUE(Logged("App State is Background"));
    EXPECT_EQ(appOpen->shows, 0);
    m_sdk->appState(eng::AppState::Foreground);
    m_sdk->DrainMainThread();
    EXPECT_TRUE(Logged("ShowAppOpenAd"));
    EXPECT_EQ(appOpen->shows, 1);
    EXPECT_TRUE(h->IsAdOnScreen());
    appOpen->events.onClosed();
    m_sdk->DrainMainThread();
    EXPECT_TRUE(Logged("AppOpenAd dismissed."));
    EXPECT_FALSE(h->IsAdOnScreen());
    m_sdk->appState(eng::AppState::Foreground); // none held any more: at most one per run
    m_sdk->DrainMainThread();
    EXPECT_EQ(appOpen->shows, 1);
    EXPECT_EQ(PzAdsHandler::RunCounts().appOpen, 1);
}

TEST_F(AdsHandlerTest, TimeAndSoundHoldWhileAnAdIsOnScreen)
{
    PzAdsHandler* h = ReadyAt(10.0f);
    ASSERT_TRUE(h->ShowInterstitial(true, true));
    eng::Engine::RunFrames(1);
    EXPECT_EQ(eng::Time::timeScale, 0.0f);
    EXPECT_TRUE(eng::AudioListener::pause());
    CloseInterstitial();
    eng::Engine::RunFrames(1);
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    EXPECT_FALSE(eng::AudioListener::pause());
}

} // namespace
