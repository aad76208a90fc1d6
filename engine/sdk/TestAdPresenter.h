#pragma once
// TestAdPresenter: the test ad network's screen. It shows one full-screen creative at a
// time (interstitial, reward video, app-open ad) and the banner strip, counts their
// seconds in real time (game time is paused under an ad), answers their close buttons
// and tells the network when the application pauses or resumes. Main thread.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/sdk/MobileAds.h"

#include <atomic>
#include <memory>
#include <string>

namespace eng {

class GameObject;
class TestAdNetwork;
class TextGraphic;

// One test ad, shared by its ad object and the network's server thread.
struct TestAdState {
    enum class Kind { Banner, Interstitial, Rewarded, AppOpen };
    enum Phase : int { Idle = 0, Loading = 1, Loaded = 2, Showing = 3, Done = 4 };

    Kind kind = Kind::Interstitial;
    std::string adUnitId;
    AdEvents events;                 // set before the load, then only read
    std::atomic<int> phase{Idle};
    std::atomic<bool> destroyed{false};
};

class TestAdPresenter final : public Behaviour {
public:
    // Object names the player (and the bot) sees.
    static constexpr const char* CREATIVE = "AdCreative";
    static constexpr const char* BANNER = "AdBanner";
    static constexpr const char* CLOSE_BUTTON = "CloseAdButton";
    static constexpr const char* REWARD_EARNED = "RewardEarnedText";

    TestAdNetwork* m_network = nullptr;

    // False (and logged) when its template is missing; nothing is shown then.
    bool ShowFullScreen(std::shared_ptr<TestAdState> ad);
    bool IsShowingFullScreen() const { return m_ad != nullptr; }
    void CloseFullScreen();

    void SetBanner(std::shared_ptr<TestAdState> banner, AdPosition position);
    void ShowBanner(bool show);

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void UpdateBanner();
    GameObject* Creative(const char* templatePath, const char* name);

    std::shared_ptr<TestAdState> m_ad;
    Ref<GameObject> m_creative;
    Ref<TextGraphic> m_countdown;
    Ref<GameObject> m_closeButton;
    Ref<GameObject> m_earnedText;
    float m_elapsed = 0.0f;
    bool m_earned = false;

    std::shared_ptr<TestAdState> m_banner;
    AdPosition m_bannerPosition = AdPosition::Bottom;
    bool m_bannerShown = false;
    Ref<GameObject> m_bannerObject;
};

} // namespace eng
