// The mobile-ads adapter over a scripted SDK: switches by empty ids, the reward-video
// callback, banner showing, the dropped reference of a shown video, and the time limit
// on an ad whose end the SDK never reports.
#include "tests/ads/AdsTestSupport.h"

namespace {

using adstest::AdsTest;
using adstest::Fill;
using Pz::AdStatus;
using Pz::PzGoogleAdsHandler;

class GoogleAdsTest : public AdsTest {
protected:
    // The adapter alone, its video results recorded.
    PzGoogleAdsHandler& Adapter()
    {
        auto sdk = std::make_unique<adstest::FakeSdk>();
        m_sdk = sdk.get();
        eng::MobileAds::Install(std::move(sdk));
        PzGoogleAdsHandler& g = Google();
        g.m_OnVideoResult = [this](bool success, bool finished) { m_results.emplace_back(success, finished); };
        return g;
    }
    std::vector<std::pair<bool, bool>> m_results;
};

TEST_F(GoogleAdsTest, InitialisesTheSdkThenLoadsEveryKindInOrder)
{
    PzGoogleAdsHandler& g = Adapter();
    EXPECT_EQ(m_sdk->configuration.testDeviceIds, (std::vector<std::string>{"SIMULATOR", "PHONE-1"}));
    EXPECT_EQ(m_sdk->configuration.tagForChildDirectedTreatment, -1);
    ASSERT_TRUE(m_sdk->initComplete);
    EXPECT_TRUE(m_sdk->ads.empty());
    m_sdk->initComplete();
    m_sdk->DrainMainThread();
    std::vector<std::string> kinds;
    for (const auto& a : m_sdk->ads)
        kinds.push_back(a->kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"banner", "app_open_request", "interstitial", "rewarded"}));
    EXPECT_EQ(m_sdk->Last("banner")->hides, 1); // loaded hidden
    EXPECT_TRUE(Logged("RequestBanner test/banner"));
    EXPECT_TRUE(Logged("RequestRewardBasedVideo test/rewarded"));
    EXPECT_EQ(g.m_interstitials[1].m_adUnitID, ""); // slots 1 and 2 stay inert
}

TEST_F(GoogleAdsTest, AnEmptyIdSwitchesItsKindOffWithoutAskingTheSdk)
{
    eng::Settings::Set("ads.interstitial_unit", "");
    eng::Settings::Set("ads.banner_unit", "");
    eng::Settings::Set("ads.app_open_unit", "");
    eng::Settings::Set("ads.rewarded_unit", "unused");
    Pz::PzGoogleMobileAdsIDSettings::Reload();
    PzGoogleAdsHandler& g = Adapter();
    g.HandleInitCompleteAction();
    EXPECT_FALSE(g.IsInterstitialLoaded());
    EXPECT_FALSE(g.ShowInterstitial(true));
    EXPECT_FALSE(g.ShowBanner());
    EXPECT_FALSE(g.RequestAndLoadAppOpenAd());
    EXPECT_TRUE(g.m_noVideoAds);
    EXPECT_FALSE(g.RequestRewardBasedVideo());
    EXPECT_TRUE(m_sdk->ads.empty());
}

TEST_F(GoogleAdsTest, AVideoWatchedToTheEndReportsEarnedThenFinished)
{
    PzGoogleAdsHandler& g = Adapter();
    ASSERT_TRUE(g.RequestRewardBasedVideo());
    EXPECT_FALSE(g.RequestRewardBasedVideo()); // still requesting
    Fill(*m_sdk->Last("rewarded"));
    ASSERT_TRUE(g.ShowRewardBasedVideo(false));
    EXPECT_FALSE(g.ShowRewardBasedVideo(false)); // the shown video's reference was dropped
    auto video = m_sdk->Last("rewarded");
    EXPECT_EQ(video->shows, 1);
    EXPECT_TRUE(g.IsFullScreenAdOnScreen());
    video->events.onOpening();
    video->events.onEarnedReward(eng::AdReward{"Diamonds", 100});
    video->events.onClosed();
    EXPECT_EQ(m_results, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_EQ(g.m_videoStatus.load(), AdStatus::Closed);
    EXPECT_FALSE(g.IsFullScreenAdOnScreen());
    m_sdk->DrainMainThread();
    EXPECT_TRUE(Logged("HandleRewardedAdRewarded event received for 100 Diamonds"));
}

TEST_F(GoogleAdsTest, AFailedShowEndsTheWaitAndEventsOfAnOldVideoAreDropped)
{
    PzGoogleAdsHandler& g = Adapter();
    g.RequestRewardBasedVideo();
    Fill(*m_sdk->Last("rewarded"));
    g.ShowRewardBasedVideo(false);
    auto first = m_sdk->Last("rewarded");
    first->events.onFailedToShow(eng::AdError{"The ad is not ready."});
    EXPECT_EQ(m_results, (std::vector<std::pair<bool, bool>>{{false, true}}));
    g.RequestRewardBasedVideo();
    Fill(*m_sdk->Last("rewarded"));
    g.ShowRewardBasedVideo(false);
    first->events.onEarnedReward(eng::AdReward{"Reward", 1}); // late, from the first video
    EXPECT_EQ(m_results.size(), 1u);
}

TEST_F(GoogleAdsTest, BannerShowsOnceAndAgainAfterAHide)
{
    PzGoogleAdsHandler& g = Adapter();
    eng::Settings::Set("ads.banner_pos", "0");
    Pz::PzGoogleMobileAdsIDSettings::Reload();
    g.RequestBanner();
    auto banner = m_sdk->Last("banner");
    EXPECT_EQ(banner->position, eng::AdPosition::Top);
    Fill(*banner);
    m_sdk->DrainMainThread();
    EXPECT_TRUE(g.ShowBanner());
    EXPECT_TRUE(g.ShowBanner());
    EXPECT_EQ(banner->shows, 1);
    EXPECT_EQ(banner->position, eng::AdPosition::Bottom); // always shown at the bottom
    g.HideBanner();
    EXPECT_TRUE(g.ShowBanner());
    EXPECT_EQ(banner->shows, 2);
    EXPECT_EQ(Pz::PzAdsHandler::RunCounts().bannerShows, 2);
}

TEST_F(GoogleAdsTest, AnAdWhoseEndIsNeverReportedIsGivenUp)
{
    eng::Settings::Set("ads.show_timeout_seconds", "5");
    struct Case {
        bool earnedFirst;
        std::vector<std::pair<bool, bool>> results;
    };
    for (const Case& c : {Case{false, {{false, true}}}, Case{true, {{true, false}, {false, true}}}}) {
        eng::Engine::ResetAll();
        Pz::PzAdsHandler::ResetRunState();
        m_results.clear();
        PzGoogleAdsHandler& g = Adapter();
        g.RequestRewardBasedVideo();
        Fill(*m_sdk->Last("rewarded"));
        g.ShowRewardBasedVideo(false);
        if (c.earnedFirst)
            m_sdk->Last("rewarded")->events.onEarnedReward(eng::AdReward{"Reward", 1});
        eng::Time::unscaledDeltaTime = 1.0f;
        for (int s = 0; s < 5; ++s)
            g.OnUpdate();
        EXPECT_TRUE(g.IsFullScreenAdOnScreen());
        g.OnUpdate();
        EXPECT_FALSE(g.IsFullScreenAdOnScreen());
        EXPECT_EQ(m_results, c.results); // what was earned stays earned
        m_sdk->Last("rewarded")->events.onClosed(); // too late: dropped
        EXPECT_EQ(m_results, c.results);
    }
    EXPECT_EQ(m_errors.size(), 2u);
}

TEST_F(GoogleAdsTest, AnInterstitialIsShowingUntilTheSdkOpensIt)
{
    PzGoogleAdsHandler& g = Adapter();
    g.RequestInterstitial();
    auto ad = m_sdk->Last("interstitial");
    Fill(*ad);
    ASSERT_TRUE(g.ShowInterstitial(true));
    EXPECT_TRUE(g.IsInterstitialShowing());
    ad->events.onOpening();
    EXPECT_FALSE(g.IsInterstitialShowing());
    EXPECT_TRUE(g.IsFullScreenAdOnScreen());
    EXPECT_EQ(m_sdk->Count("interstitial"), 1); // the one on screen is not replaced by the new request
    ad->events.onClosed();
    EXPECT_FALSE(g.IsFullScreenAdOnScreen());
    m_sdk->DrainMainThread();
    EXPECT_TRUE(Logged("HandleInterstitialClosed event received"));
    g.RequestInterstitial();
    EXPECT_EQ(m_sdk->Count("interstitial"), 2);
}

} // namespace
