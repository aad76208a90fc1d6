#include "engine/sdk/TestAdNetwork.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/sdk/TestAdPresenter.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr const char* NO_FILL = "No fill.";
constexpr const char* CAPPED = "No fill (frequency cap).";
constexpr const char* NOT_READY = "The ad is not ready to be shown.";

float SettingInRange(const char* key, float fallback, float lo, float hi)
{
    const float v = Settings::GetFloat(key, fallback);
    if (v >= lo && v <= hi)
        return v;
    const float clamped = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    Log::Warning(std::string("test ads: ") + key + " = " + std::to_string(v) + " is outside [" + std::to_string(lo) +
                 ", " + std::to_string(hi) + "]; using " + std::to_string(clamped));
    return clamped;
}

using State = std::shared_ptr<TestAdState>;

// The load all ad kinds share: after the load time it fills, or fails with "No fill."
void Load(TestAdNetwork& net, const State& ad)
{
    if (ad->phase.load() == TestAdState::Loading || ad->phase.load() == TestAdState::Loaded)
        return;
    ad->phase = TestAdState::Loading;
    const bool capped = ad->kind == TestAdState::Kind::Rewarded && net.RewardedCapped();
    const bool fill = net.DrawFill() && !capped;
    net.Post(net.options().loadSeconds, [ad, fill, capped] {
        if (ad->destroyed.load())
            return;
        if (fill) {
            ad->phase = TestAdState::Loaded;
            if (ad->events.onLoaded)
                ad->events.onLoaded();
        } else {
            ad->phase = TestAdState::Idle;
            if (ad->events.onFailedToLoad)
                ad->events.onFailedToLoad(AdError{capped ? CAPPED : NO_FILL});
        }
    });
}

// A full-screen ad goes on screen: opened (and an impression) on the server.
bool ShowFullScreen(TestAdNetwork& net, const State& ad)
{
    if (ad->destroyed.load() || ad->phase.load() != TestAdState::Loaded)
        return false;
    TestAdPresenter* presenter = net.Presenter();
    if (!presenter || presenter->IsShowingFullScreen()) {
        Log::Warning("test ads: another ad is on screen; " + ad->adUnitId + " is not shown");
        return false;
    }
    ad->phase = TestAdState::Showing;
    if (ad->kind == TestAdState::Kind::Rewarded)
        net.OnRewardedShown();
    if (!presenter->ShowFullScreen(ad)) {
        ad->phase = TestAdState::Done;
        net.RaiseEvent(ad, [](const AdEvents& e) {
            if (e.onFailedToShow)
                e.onFailedToShow(AdError{"The ad could not be presented."});
            else if (e.onClosed)
                e.onClosed();
        });
        return false;
    }
    net.RaiseEvent(ad, [](const AdEvents& e) {
        if (e.onOpening)
            e.onOpening();
        if (e.onImpression)
            e.onImpression();
    });
    return true;
}

class TestBanner final : public BannerAd {
public:
    TestBanner(TestAdNetwork& net, State ad, AdPosition pos) : m_net(net), m_ad(std::move(ad)), m_pos(pos) {}
    void SetEvents(AdEvents events) override { m_ad->events = std::move(events); }
    void Load(const AdRequest&) override
    {
        eng::Load(m_net, m_ad);
        if (TestAdPresenter* p = m_net.Presenter())
            p->SetBanner(m_ad, m_pos);
    }
    void Show() override
    {
        if (TestAdPresenter* p = m_net.Presenter())
            p->ShowBanner(true);
    }
    void Hide() override
    {
        if (TestAdPresenter* p = m_net.Presenter())
            p->ShowBanner(false);
    }
    void SetPosition(AdPosition pos) override
    {
        m_pos = pos;
        if (TestAdPresenter* p = m_net.Presenter())
            p->SetBanner(m_ad, m_pos);
    }
    void Destroy() override
    {
        m_ad->destroyed = true;
        if (TestAdPresenter* p = m_net.Presenter())
            p->SetBanner(nullptr, m_pos);
    }

private:
    TestAdNetwork& m_net;
    State m_ad;
    AdPosition m_pos;
};

// What the full-screen test ads share: their state on the network, its events, and the
// failure to show that a real SDK reports while another ad is on screen.
template <class Base> class TestFullScreenAd : public Base {
public:
    TestFullScreenAd(TestAdNetwork& net, State ad) : m_net(net), m_ad(std::move(ad)) {}
    void SetEvents(AdEvents events) override { m_ad->events = std::move(events); }
    void Destroy() override { m_ad->destroyed = true; }

protected:
    bool Ready() const { return !m_ad->destroyed.load() && m_ad->phase.load() == TestAdState::Loaded; }
    void FailToShow(const char* why)
    {
        m_net.RaiseEvent(m_ad, [why](const AdEvents& e) {
            if (e.onFailedToShow)
                e.onFailedToShow(AdError{why});
        });
    }
    void ShowUnlessBusy()
    {
        if (!eng::ShowFullScreen(m_net, m_ad) && m_ad->phase.load() == TestAdState::Loaded)
            FailToShow("Another ad is showing.");
    }

    TestAdNetwork& m_net;
    State m_ad;
};

class TestInterstitial final : public TestFullScreenAd<InterstitialAd> {
public:
    using TestFullScreenAd::TestFullScreenAd;
    void Load(const AdRequest&) override { eng::Load(m_net, m_ad); }
    bool IsLoaded() const override { return Ready(); }
    void Show() override
    {
        if (!IsLoaded())
            Log::Warning("test ads: interstitial " + m_ad->adUnitId + " shown before it was loaded");
        else
            eng::ShowFullScreen(m_net, m_ad);
    }
};

class TestRewarded final : public TestFullScreenAd<RewardedAd> {
public:
    using TestFullScreenAd::TestFullScreenAd;
    void Load(const AdRequest&) override { eng::Load(m_net, m_ad); }
    bool IsLoaded() const override { return Ready(); }
    void Show() override
    {
        if (!IsLoaded())
            FailToShow(NOT_READY);
        else
            ShowUnlessBusy();
    }
};

class TestAppOpen final : public TestFullScreenAd<AppOpenAd> {
public:
    using TestFullScreenAd::TestFullScreenAd;
    void Show() override { ShowUnlessBusy(); }
};

State NewAd(TestAdState::Kind kind, const std::string& id)
{
    auto ad = std::make_shared<TestAdState>();
    ad->kind = kind;
    ad->adUnitId = id;
    return ad;
}

} // namespace

TestAdNetwork::Options TestAdNetwork::Options::FromSettings()
{
    Options o;
    o.fillRate = SettingInRange("ads.test.fill_rate", o.fillRate, 0.0f, 1.0f);
    o.loadSeconds = SettingInRange("ads.test.load_seconds", o.loadSeconds, 0.0f, 600.0f);
    o.interstitialCloseSeconds = SettingInRange("ads.test.interstitial_close_seconds", o.interstitialCloseSeconds, 0.0f, 60.0f);
    o.videoSeconds = SettingInRange("ads.test.video_seconds", o.videoSeconds, 0.0f, 600.0f);
    o.rewardedCapSeconds = SettingInRange("ads.test.rewarded_cap_seconds", o.rewardedCapSeconds, 0.0f, 86400.0f);
    o.silent = Settings::GetBool("ads.test.silent", o.silent);
    o.threaded = Settings::GetBool("ads.test.threaded", o.threaded);
    o.seed = static_cast<uint64_t>(std::max(0, Settings::GetInt("ads.test.seed", 1)));
    return o;
}

TestAdNetwork::TestAdNetwork(Options options) : m_options(options), m_rng(options.seed * 0x9E3779B97F4A7C15ull + 1)
{
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    m_options.threaded = false;
#endif
    if (m_options.threaded)
        m_server = std::thread([this] { ServerLoop(); });
    Engine::AddSystem(this);
    m_registered = true;
}

TestAdNetwork::~TestAdNetwork()
{
    if (m_registered)
        Engine::RemoveSystem(this);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_server.joinable())
        m_server.join();
    if (TestAdPresenter* p = m_presenter.Get()) {
        p->m_network = nullptr;
        p->gameObject().SetActive(false);
        Destroy(&p->gameObject());
    }
}

void TestAdNetwork::SetAppPauseOnBackground(bool) {}

void TestAdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration)
{
    m_requestConfiguration = configuration;
}

void TestAdNetwork::Initialize(std::function<void()> onComplete)
{
    Log::Info("test ads: the test ad network serves every ad (fill rate " + std::to_string(m_options.fillRate) + ")");
    Post(m_options.initSeconds, [onComplete = std::move(onComplete)] {
        if (onComplete)
            onComplete();
    });
}

std::shared_ptr<BannerAd> TestAdNetwork::CreateBanner(const std::string& adUnitId, AdPosition position)
{
    return std::make_shared<TestBanner>(*this, NewAd(TestAdState::Kind::Banner, adUnitId), position);
}

std::shared_ptr<InterstitialAd> TestAdNetwork::CreateInterstitial(const std::string& adUnitId)
{
    return std::make_shared<TestInterstitial>(*this, NewAd(TestAdState::Kind::Interstitial, adUnitId));
}

std::shared_ptr<RewardedAd> TestAdNetwork::CreateRewarded(const std::string& adUnitId)
{
    return std::make_shared<TestRewarded>(*this, NewAd(TestAdState::Kind::Rewarded, adUnitId));
}

void TestAdNetwork::LoadAppOpenAd(const std::string& adUnitId, AdOrientation, const AdRequest&, AppOpenLoaded done)
{
    State ad = NewAd(TestAdState::Kind::AppOpen, adUnitId);
    auto object = std::make_shared<TestAppOpen>(*this, ad);
    const bool fill = DrawFill();
    Post(m_options.loadSeconds, [ad, object, fill, done = std::move(done)] {
        if (!done)
            return;
        if (fill) {
            ad->phase = TestAdState::Loaded;
            done(object, nullptr);
        } else {
            const AdError error{NO_FILL};
            done(nullptr, &error);
        }
    });
}

void TestAdNetwork::SetAppStateListener(std::function<void(AppState)> listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appStateListener = std::move(listener);
}

void TestAdNetwork::RaiseEvent(const std::shared_ptr<TestAdState>& ad, std::function<void(const AdEvents&)> event)
{
    Post(0.0f, [ad, event = std::move(event)] {
        if (!ad->destroyed.load())
            event(ad->events);
    });
}

void TestAdNetwork::RaiseAppState(AppState state)
{
    Post(0.0f, [this, state] {
        std::function<void(AppState)> listener;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            listener = m_appStateListener;
        }
        if (listener)
            listener(state);
    });
}

void TestAdNetwork::RunOnMainThread(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mainQueue.push_back(std::move(fn));
}

double TestAdNetwork::Now() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void TestAdNetwork::Post(float delaySeconds, std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.emplace(std::make_pair(m_now + std::max(0.0f, delaySeconds), m_seq++), std::move(job));
}

bool TestAdNetwork::DrawFill()
{
    // splitmix64, the network's own stream: ads never shift the game's random numbers.
    uint64_t z = (m_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0) < m_options.fillRate;
}

bool TestAdNetwork::RewardedCapped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now - m_lastRewardedShown < m_options.rewardedCapSeconds;
}

void TestAdNetwork::OnRewardedShown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastRewardedShown = m_now;
}

TestAdPresenter* TestAdNetwork::Presenter()
{
    if (TestAdPresenter* p = m_presenter.Get())
        return p;
    GameObject* go = GameObject::Create("TestAdNetwork");
    DontDestroyOnLoad(go);
    TestAdPresenter* p = go->AddComponent<TestAdPresenter>();
    p->m_network = this;
    m_presenter = p;
    return p;
}

void TestAdNetwork::BeginFrame() { Advance(Time::unscaledDeltaTime); }

void TestAdNetwork::Advance(float seconds)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_now += std::max(0.0f, seconds);
        if (m_options.threaded && JobDue()) {
            // The server is woken only when something is due: a frame with nothing to
            // raise costs no crossing of threads, and the events still land on the
            // same frames.
            const uint64_t tick = ++m_tick;
            m_wake.notify_one();
            m_done.wait(lock, [&] { return m_tickDone >= tick; });
        } else if (!m_options.threaded) {
            RunDueJobs(lock);
        }
    }
    DrainMainThread();
}

void TestAdNetwork::ServerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || m_tickDone < m_tick; });
        if (m_stop)
            return;
        RunDueJobs(lock);
        m_tickDone = m_tick;
        m_done.notify_all();
    }
}

bool TestAdNetwork::JobDue() const { return !m_jobs.empty() && m_jobs.begin()->first.first <= m_now; }

void TestAdNetwork::RunDueJobs(std::unique_lock<std::mutex>& lock)
{
    while (JobDue()) {
        std::function<void()> job = std::move(m_jobs.begin()->second);
        m_jobs.erase(m_jobs.begin());
        lock.unlock();
        job();
        lock.lock();
    }
}

void TestAdNetwork::DrainMainThread()
{
    // Two buffers taking turns, so that a frame with nothing due allocates nothing; what
    // the events post meanwhile waits for the next drain.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_draining.swap(m_mainQueue);
    }
    for (auto& fn : m_draining)
        fn();
    m_draining.clear();
}

} // namespace eng
