// Ads in the running game, booted headless from its start scene with the test ad
// network: the x3 claim and the +100 video through the real pages, the time limit on
// a video that never ends, and no interstitial between a level's first tap and its
// outcome even when one is due.
#include "tests/play/ScreensPlaySupport.h"

#include "ads/PzAdsHandler.h"
#include "ads/PzAppsFlyer.h"
#include "engine/sdk/TestAdPresenter.h"
#include "engine/ui/Canvas.h"
#include "game/AutoPlayer.h"
#include "services/PzRemoteCfgs.h"
#include "ui/screens/UIEndGame.h"

namespace {

using Pz::PzAdsHandler;
using screensplay::ScreensPlayTest;

class AdsInGameTest : public ScreensPlayTest {
protected:
    static eng::GameObject* Creative()
    {
        for (eng::Canvas* canvas : eng::FindObjectsOfType<eng::Canvas>())
            if (canvas->gameObject().name() == eng::TestAdPresenter::CREATIVE)
                return &canvas->gameObject();
        return nullptr;
    }
    static eng::Transform* OnCreative(const char* name)
    {
        eng::GameObject* c = Creative();
        eng::Transform* t = c ? c->transform().Find(name) : nullptr;
        return t && t->gameObject().activeInHierarchy() ? t : nullptr;
    }
    // A finger on the creative's close button, as soon as it shows.
    bool CloseAd()
    {
        if (!RunUntil([] { return OnCreative(eng::TestAdPresenter::CLOSE_BUTTON) != nullptr; }, 600))
            return false;
        const auto* rect = eng::RectTransform::Cast(OnCreative(eng::TestAdPresenter::CLOSE_BUTTON));
        const auto c = rect->GetWorldCorners();
        const glm::vec2 at = 0.5f * (glm::vec2(c[0]) + glm::vec2(c[2]));
        eng::Input::QueuePointer({eng::PointerPhase::Down, at, 1});
        Frames(3);
        eng::Input::QueuePointer({eng::PointerPhase::Up, at, 0});
        return RunUntil([] { return Creative() == nullptr; }, 10);
    }
    bool VideoLoaded() { return RunUntil([] { return Pz::PzGameManager::IsRewardVideoLoaded(); }, 300); }
    // Runs until the next attempt's level manager is there.
    bool UntilNextAttempt(int maxFrames = 6000)
    {
        const TqLevelManager* current = TqLevelManager::I.Get();
        return RunUntil([current] { return TqLevelManager::I.Get() && TqLevelManager::I.Get() != current; }, maxFrames);
    }
};

TEST_F(AdsInGameTest, BootMakesTheHandlerAndShowsTheBannerPastTheFirstLevel)
{
    StoreReturningPlayer(3);
    ASSERT_TRUE(Boot());
    ASSERT_TRUE(PzAdsHandler::IsReady());
    EXPECT_TRUE(Pz::PzAppsFlyer::IsInitialized);
    EXPECT_TRUE(RunUntil([] { return PzAdsHandler::RunCounts().bannerShows == 1; }, 120));
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

TEST_F(AdsInGameTest, TheFreeDiamondsVideoPaysOnlyWhenWatchedToTheEnd)
{
    m_settings = {"ads.test.rewarded_cap_seconds=0"}; // the next video loads at once
    StoreReturningPlayer(1, 0);
    ASSERT_TRUE(Boot());
    ASSERT_TRUE(VideoLoaded());
    ASSERT_TRUE(Press("SkinButton"));
    ASSERT_TRUE(RunUntil([] { return PageShown(typeid(UISkins)); }));
    EXPECT_EQ(PzAdsHandler::RunCounts().bannerShows, 1);
    // Closed early: nothing.
    ASSERT_TRUE(Press("VideoAdsButton"));
    ASSERT_NE(Creative(), nullptr);
    Frames(60);
    EXPECT_EQ(eng::Time::timeScale, 0.0f); // the game holds while the ad is up
    ASSERT_TRUE(CloseAd());
    Frames(30);
    EXPECT_EQ(UserData::GetDiamonds(), 0);
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    ASSERT_TRUE(VideoLoaded()); // asked for again with the result
    ASSERT_TRUE(Press("VideoAdsButton"));
    // Watched to the end, with the app sent away and back in between: the result holds.
    Frames(120);
    eng::Application::SetPaused(true);
    eng::Application::SetPaused(false);
    ASSERT_TRUE(RunUntil([] { return OnCreative(eng::TestAdPresenter::REWARD_EARNED) != nullptr; }, 600));
    ASSERT_TRUE(CloseAd());
    ASSERT_TRUE(RunUntil([] { return UserData::GetDiamonds() == 100; }, 30));
    Frames(30);
    EXPECT_EQ(UserData::GetDiamonds(), 100);
    EXPECT_FALSE(TqGameManager::I->m_waittingForVideo);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

// The level's diamonds R as the end page opens, the balance then, and the claim offered.
struct EndPage {
    int reward = -1;
    int balance = -1;
    bool x3Offered = false;

    void Look()
    {
        const TqLevelManager* lm = TqLevelManager::I.Get();
        const UIHandler* pages = UIHandler::I();
        const UIEndGame* page = pages ? pages->GetMenu<UIEndGame>() : nullptr;
        if (reward >= 0 || !lm || !lm->IsFinished() || !page || !page->IsEnabled())
            return;
        reward = lm->m_scoreCointCount * TqLevelManager::DIAMONDS_PER_COIN_UNIT;
        balance = UserData::GetDiamonds();
        const eng::GameObject* x3 = page->m_claimX5Holder.Get();
        x3Offered = x3 && x3->activeInHierarchy();
    }
};

TEST_F(AdsInGameTest, TheX3ClaimTriplesTheLevelsDiamonds)
{
    StoreReturningPlayer(2, 0);
    ASSERT_TRUE(Boot());
    EndPage end;
    m_onFrame = [&end] { end.Look(); };
    AutoPlayer::Create(0.0f, 1);
    ASSERT_TRUE(UntilNextAttempt());
    ASSERT_GT(end.reward, 0);
    ASSERT_TRUE(end.x3Offered);
    EXPECT_EQ(UserData::GetDiamonds(), end.balance + 3 * end.reward);
    EXPECT_EQ(PzAdsHandler::RunCounts().rewarded, 1);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

// A video whose end never comes: given up after the time limit, the level's diamonds
// paid once, and the game goes on.
TEST_F(AdsInGameTest, AVideoThatNeverEndsIsGivenUpAndPaysOnce)
{
    m_settings = {"ads.test.silent=true", "ads.reward_timeout_seconds=4", "ads.show_timeout_seconds=4"};
    StoreReturningPlayer(2, 0);
    ASSERT_TRUE(Boot());
    EndPage end;
    m_onFrame = [&end] { end.Look(); };
    AutoPlayer::Create(0.0f, 1);
    ASSERT_TRUE(UntilNextAttempt());
    ASSERT_GT(end.reward, 0);
    EXPECT_EQ(UserData::GetDiamonds(), end.balance + end.reward);
    ASSERT_FALSE(m_errors.empty());
    EXPECT_NE(m_errors.front().find("given up"), std::string::npos) << Errors();
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
}

TEST_F(AdsInGameTest, AnInterstitialDueDuringPlayWaitsForTheEndSequence)
{
    m_settings = {"bot.watch_videos=false"};
    StoreReturningPlayer(3);
    WithStore([] {
        Pz::PzRemoteCfgs::SetFirstAdSeconds(0);
        Pz::PzRemoteCfgs::SetAdFequencySeconds(0);
    });
    ASSERT_TRUE(Boot());
    int dueInPlay = 0, upInPlay = 0, upAtEnd = 0;
    m_onFrame = [&] {
        const TqLevelManager* lm = TqLevelManager::I.Get();
        PzAdsHandler* ads = PzAdsHandler::Live();
        if (!lm || !ads)
            return;
        const bool inPlay = lm->IsStarted() && !lm->IsFinished();
        dueInPlay += inPlay && ads->ShouldShowInsterstitial() && ads->IsInterstitialLoaded();
        upInPlay += inPlay && ads->IsAdOnScreen();
        upAtEnd += lm->IsFinished() && ads->IsAdOnScreen();
    };
    AutoPlayer::Create(0.0f, 1);
    ASSERT_TRUE(UntilNextAttempt());
    ASSERT_TRUE(UntilNextAttempt());
    EXPECT_GT(dueInPlay, 0);
    EXPECT_EQ(upInPlay, 0);
    EXPECT_GT(upAtEnd, 0);
    EXPECT_EQ(PzAdsHandler::RunCounts().interstitial, 2);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

TEST_F(AdsInGameTest, WithoutFillTheClaimIsPlainAndNothingShows)
{
    m_settings = {"ads.test.fill_rate=0"};
    StoreReturningPlayer(2, 0);
    ASSERT_TRUE(Boot());
    EndPage end;
    m_onFrame = [&end] { end.Look(); };
    AutoPlayer::Create(0.0f, 1);
    ASSERT_TRUE(UntilNextAttempt());
    EXPECT_FALSE(end.x3Offered);
    EXPECT_EQ(UserData::GetDiamonds(), end.balance + end.reward);
    const Pz::PzAdCounts& n = PzAdsHandler::RunCounts();
    EXPECT_EQ(n.interstitial + n.rewarded + n.appOpen + n.bannerShows, 0);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

} // namespace
