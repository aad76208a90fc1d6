// The test ad network: loads that take time and fill at the set rate, events raised on
// the network's own thread and in frame order, creatives that close and earn as a
// player sees them, and the frequency cap on reward videos.
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/sdk/TestAdNetwork.h"
#include "engine/sdk/TestAdPresenter.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using eng::TestAdNetwork;

class TestAdNetworkTest : public ::testing::TestWithParam<bool> { // threaded or not
protected:
    void SetUp() override { eng::Engine::ResetAll(); }
    void TearDown() override
    {
        m_net.reset();
        eng::Engine::ResetAll();
    }

    TestAdNetwork& Net(TestAdNetwork::Options o = {})
    {
        o.threaded = GetParam();
        m_net = std::make_unique<TestAdNetwork>(o);
        return *m_net;
    }
    // Every event an ad raises, in order, with whether it came on the test's thread.
    eng::AdEvents Record()
    {
        const std::thread::id main = std::this_thread::get_id();
        auto note = [this, main](std::string e) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(std::move(e));
            m_offMainThread = m_offMainThread || std::this_thread::get_id() != main;
        };
        eng::AdEvents e;
        e.onLoaded = [note] { note("loaded"); };
        e.onFailedToLoad = [note](const eng::AdError& err) { note("failed: " + err.message); };
        e.onOpening = [note] { note("opened"); };
        e.onClosed = [note] { note("closed"); };
        e.onFailedToShow = [note](const eng::AdError& err) { note("failed to show: " + err.message); };
        e.onEarnedReward = [note](const eng::AdReward&) { note("earned"); };
        return e;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    eng::GameObject* Creative() const
    {
        for (eng::Canvas* canvas : eng::FindObjectsOfType<eng::Canvas>())
            if (canvas->gameObject().name() == eng::TestAdPresenter::CREATIVE)
                return &canvas->gameObject();
        return nullptr;
    }
    bool Shown(const char* child) const
    {
        eng::GameObject* c = Creative();
        eng::Transform* t = c ? c->transform().Find(child) : nullptr;
        return t && t->gameObject().activeInHierarchy();
    }

    std::unique_ptr<TestAdNetwork> m_net;
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    bool m_offMainThread = false;
};

TEST_P(TestAdNetworkTest, ALoadTakesItsTimeAndFillsAtTheRate)
{
    struct Case {
        float fillRate;
        const char* outcome;
    };
    for (const Case& c : {Case{1.0f, "loaded"}, Case{0.0f, "failed: No fill."}}) {
        m_events.clear();
        TestAdNetwork::Options o;
        o.fillRate = c.fillRate;
        o.loadSeconds = 1.0f;
        TestAdNetwork& net = Net(o);
        auto ad = net.CreateInterstitial("unit");
        ad->SetEvents(Record());
        ad->Load(eng::AdRequest{});
        net.Advance(0.9f);
        EXPECT_TRUE(Events().empty());
        EXPECT_FALSE(ad->IsLoaded());
        net.Advance(0.2f);
        EXPECT_EQ(Events(), (std::vector<std::string>{c.outcome}));
        EXPECT_EQ(ad->IsLoaded(), c.fillRate > 0.0f);
        EXPECT_EQ(m_offMainThread, GetParam()) << "events come on the network's thread when it has one";
    }
}

TEST_P(TestAdNetworkTest, AnInterstitialClosesOnceItsCloseButtonShows)
{
    TestAdNetwork::Options o;
    o.loadSeconds = 0.0f;
    o.interstitialCloseSeconds = 1.0f;
    TestAdNetwork& net = Net(o);
    auto ad = net.CreateInterstitial("unit");
    ad->SetEvents(Record());
    ad->Load(eng::AdRequest{});
    eng::Engine::RunFrames(1);
    ad->Show();
    ASSERT_NE(Creative(), nullptr);
    EXPECT_TRUE(Shown("TestAdLabel")); // said to be a test ad
    eng::Engine::RunFrames(30);
    EXPECT_FALSE(Shown(eng::TestAdPresenter::CLOSE_BUTTON));
    eng::Engine::RunFrames(40);
    EXPECT_TRUE(Shown(eng::TestAdPresenter::CLOSE_BUTTON));
    net.Presenter()->CloseFullScreen();
    // Off at once: a canvas on its way out is never drawn in the frame that closed it.
    EXPECT_EQ(Creative(), nullptr);
    eng::Engine::RunFrames(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"loaded", "opened", "closed"}));
}

TEST_P(TestAdNetworkTest, ARewardVideoEarnsOnlyWhenWatchedToTheEnd)
{
    struct Case {
        int watchFrames;
        std::vector<std::string> events;
    };
    const Case cases[] = {{130, {"loaded", "opened", "earned", "closed"}}, {60, {"loaded", "opened", "closed"}}};
    for (const Case& c : cases) {
        m_events.clear();
        TestAdNetwork::Options o;
        o.loadSeconds = 0.0f;
        o.videoSeconds = 2.0f;
        o.rewardedCapSeconds = 0.0f;
        TestAdNetwork& net = Net(o);
        auto video = net.CreateRewarded("unit");
        video->SetEvents(Record());
        video->Load(eng::AdRequest{});
        eng::Engine::RunFrames(1);
        video->Show();
        eng::Engine::RunFrames(c.watchFrames);
        EXPECT_EQ(Shown(eng::TestAdPresenter::REWARD_EARNED), c.watchFrames > 120);
        net.Presenter()->CloseFullScreen();
        eng::Engine::RunFrames(2);
        EXPECT_EQ(Events(), c.events);
        m_net.reset();
        eng::Engine::ResetAll();
    }
}

TEST_P(TestAdNetworkTest, ASilentNetworkNeverReportsTheEnd)
{
    TestAdNetwork::Options o;
    o.loadSeconds = 0.0f;
    o.videoSeconds = 0.5f;
    o.silent = true;
    TestAdNetwork& net = Net(o);
    auto video = net.CreateRewarded("unit");
    video->SetEvents(Record());
    video->Load(eng::AdRequest{});
    eng::Engine::RunFrames(1);
    video->Show();
    eng::Engine::RunFrames(60);
    net.Presenter()->CloseFullScreen();
    eng::Engine::RunFrames(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"loaded", "opened"}));
}

TEST_P(TestAdNetworkTest, ShowingAVideoNotLoadedFailsToShow)
{
    TestAdNetwork& net = Net();
    auto video = net.CreateRewarded("unit");
    video->SetEvents(Record());
    video->Show();
    net.Advance(0.0f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"failed to show: The ad is not ready to be shown."}));
}

TEST_P(TestAdNetworkTest, RewardVideosAreFrequencyCapped)
{
    TestAdNetwork::Options o;
    o.loadSeconds = 0.0f;
    o.rewardedCapSeconds = 10.0f;
    TestAdNetwork& net = Net(o);
    auto first = net.CreateRewarded("unit");
    first->Load(eng::AdRequest{});
    net.Advance(0.0f);
    first->Show();
    const auto loadAfter = [&](float seconds) {
        net.Advance(seconds);
        auto next = net.CreateRewarded("unit");
        next->Load(eng::AdRequest{});
        net.Advance(0.0f);
        return next->IsLoaded();
    };
    EXPECT_FALSE(loadAfter(5.0f));
    EXPECT_TRUE(loadAfter(5.0f));
}

TEST_P(TestAdNetworkTest, MainThreadWorkRunsAtTheStartOfTheNextFrame)
{
    TestAdNetwork& net = Net();
    std::thread::id ranOn;
    net.Post(0.0f, [&net, &ranOn] { net.RunOnMainThread([&ranOn] { ranOn = std::this_thread::get_id(); }); });
    eng::Engine::RunFrames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_P(TestAdNetworkTest, TheAppStateFollowsPauseAndResume)
{
    TestAdNetwork& net = Net();
    std::vector<eng::AppState> states;
    std::mutex m;
    net.SetAppStateListener([&](eng::AppState s) {
        std::lock_guard<std::mutex> lock(m);
        states.push_back(s);
    });
    net.Presenter();
    eng::Application::SetPaused(true);
    eng::Application::SetPaused(false);
    eng::Engine::RunFrames(1);
    EXPECT_EQ(states, (std::vector<eng::AppState>{eng::AppState::Background, eng::AppState::Foreground}));
}

INSTANTIATE_TEST_SUITE_P(Threads, TestAdNetworkTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OwnThread" : "MainThread"; });

} // namespace
