#pragma once
// A scripted mobile-ads SDK for the adapter and handler tests: it records what the
// adapter asks for, and the test raises the SDK's events itself, on the main thread or
// on a thread of its own, as a real SDK might.
#include "engine/sdk/MobileAds.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace adstest {

struct FakeAd {
    std::string kind;
    std::string adUnitId;
    eng::AdEvents events;
    bool loaded = false;
    int loads = 0;
    int shows = 0;
    int hides = 0;
    bool destroyed = false;
    eng::AdPosition position = eng::AdPosition::Bottom;
};

class FakeSdk final : public eng::MobileAdsSdk {
public:
    std::vector<std::shared_ptr<FakeAd>> ads;
    std::function<void()> initComplete;
    std::function<void(eng::AppState)> appState;
    eng::MobileAdsSdk::AppOpenLoaded appOpenDone;
    eng::RequestConfiguration configuration;
    std::deque<std::function<void()>> mainQueue;
    std::mutex mutex;

    void SetAppPauseOnBackground(bool) override {}
    void SetRequestConfiguration(const eng::RequestConfiguration& c) override { configuration = c; }
    void Initialize(std::function<void()> done) override { initComplete = std::move(done); }

    std::shared_ptr<eng::BannerAd> CreateBanner(const std::string& id, eng::AdPosition pos) override
    {
        auto ad = Make("banner", id);
        ad->position = pos;
        return std::make_shared<Banner>(ad);
    }
    std::shared_ptr<eng::InterstitialAd> CreateInterstitial(const std::string& id) override
    {
        return std::make_shared<FullScreen<eng::InterstitialAd>>(Make("interstitial", id));
    }
    std::shared_ptr<eng::RewardedAd> CreateRewarded(const std::string& id) override
    {
        return std::make_shared<FullScreen<eng::RewardedAd>>(Make("rewarded", id));
    }
    void LoadAppOpenAd(const std::string& id, eng::AdOrientation, const eng::AdRequest&, AppOpenLoaded done) override
    {
        Make("app_open_request", id);
        appOpenDone = std::move(done);
    }
    void SetAppStateListener(std::function<void(eng::AppState)> l) override { appState = std::move(l); }
    void RunOnMainThread(std::function<void()> fn) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        mainQueue.push_back(std::move(fn));
    }

    // The executor's turn, as at the start of a frame.
    void DrainMainThread()
    {
        std::deque<std::function<void()>> q;
        {
            std::lock_guard<std::mutex> lock(mutex);
            q.swap(mainQueue);
        }
        for (auto& fn : q)
            fn();
    }
    // The last ad of a kind, or none.
    std::shared_ptr<FakeAd> Last(const std::string& kind) const
    {
        for (auto it = ads.rbegin(); it != ads.rend(); ++it)
            if ((*it)->kind == kind)
                return *it;
        return nullptr;
    }
    int Count(const std::string& kind) const
    {
        int n = 0;
        for (const auto& a : ads)
            n += a->kind == kind;
        return n;
    }

    template <class Base> struct FullScreen final : Base {
        explicit FullScreen(std::shared_ptr<FakeAd> a) : ad(std::move(a)) {}
        void SetEvents(eng::AdEvents e) override { ad->events = std::move(e); }
        void Load(const eng::AdRequest&) override { ++ad->loads; }
        bool IsLoaded() const override { return ad->loaded && !ad->destroyed; }
        void Show() override
        {
            ++ad->shows;
            ad->loaded = false; // a shown ad is used up
        }
        void Destroy() override { ad->destroyed = true; }
        std::shared_ptr<FakeAd> ad;
    };
    struct Banner final : eng::BannerAd {
        explicit Banner(std::shared_ptr<FakeAd> a) : ad(std::move(a)) {}
        void SetEvents(eng::AdEvents e) override { ad->events = std::move(e); }
        void Load(const eng::AdRequest&) override { ++ad->loads; }
        void Show() override { ++ad->shows; }
        void Hide() override { ++ad->hides; }
        void SetPosition(eng::AdPosition p) override { ad->position = p; }
        void Destroy() override { ad->destroyed = true; }
        std::shared_ptr<FakeAd> ad;
    };
    struct AppOpen final : eng::AppOpenAd {
        explicit AppOpen(std::shared_ptr<FakeAd> a) : ad(std::move(a)) {}
        void SetEvents(eng::AdEvents e) override { ad->events = std::move(e); }
        void Show() override { ++ad->shows; }
        void Destroy() override { ad->destroyed = true; }
        std::shared_ptr<FakeAd> ad;
    };

private:
    std::shared_ptr<FakeAd> Make(const std::string& kind, const std::string& id)
    {
        auto ad = std::make_shared<FakeAd>();
        ad->kind = kind;
        ad->adUnitId = id;
        ads.push_back(ad);
        return ad;
    }
};

// Marks the ad loaded and raises its loaded event.
inline void Fill(FakeAd& ad)
{
    ad.loaded = true;
    if (ad.events.onLoaded)
        ad.events.onLoaded();
}

} // namespace adstest
