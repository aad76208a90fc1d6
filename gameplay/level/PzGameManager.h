#pragma once
// PzGameManager: the maker library's game manager, reached through I. It owns the
// state of the reward-video protocol (the pending place, its value and whether a video
// result is awaited); the game's subclass grants the rewards.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace Pz {

class PzGameManager : public eng::Behaviour {
public:
    static inline eng::Ref<PzGameManager> I;

    static constexpr const char* ADS_NOT_AVAILABLE = "ADS NOT AVAILABLE!";
    static constexpr const char* GOT_IT = "GOT IT";

    // A reward video that never ends is given up after this long (real time), not earned.
    static constexpr float DEFAULT_REWARD_TIMEOUT = 90.0f;
    static constexpr float RESULT_DELAY = 0.1f; // after the ad handler first reports the end

    int m_videoAdsPosition = -1;  // place of the pending reward video, or -1
    int m_videoAdsExtraData = -1; // the value that goes with it, or -1
    bool m_waittingForVideo = false;
    float m_timeSinceFinished = 0.0f;

    bool IsShowingAds() const { return m_waittingForVideo; }

    // Whether the ad handler has a reward video ready; pages show their video buttons
    // only when this holds.
    static bool IsRewardVideoLoaded();
    // Starts a reward video for place p; false when none could be shown (the text
    // pop-up then says so, when it exists).
    virtual bool ShowVideoAds(int p, int extraData);
    // The video's result; the base ends the wait and resets the ad handler's flags.
    virtual void OnRewared(bool success);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(eng::Fields& f) override;

protected:
    float m_waitedSeconds = 0.0f; // real time since the video was asked for

    // The "ADS NOT AVAILABLE!" notice with that button text, when the pop-up exists.
    static void ShowNotice(const std::string& buttonText);
};

} // namespace Pz
