#pragma once
// ShotMoment: recognises one moment of play from the game's state, so that a screenshot
// shows exactly that moment (--screenshot-at). Look() is called once per frame after
// the frame has been drawn and answers true from the frame the moment is reached on.
// Attached to the engine, it looks in the present phase by itself and requests the
// screenshot there, which the platform writes before that frame is shown.
//
//   home    the game scene's home view, its pages and the scene fade settled
//   aim     the aim marker has been sweeping for AIM_SWEEP seconds
//   hit     HIT_DELAY seconds after a scored hit (its score text and diamonds in flight)
//   win     END_DELAY seconds after a won level ended (or, from END_EARLIEST on, the
//           frame a page over it is closed, when that comes sooner)
//   loss    the same for a lost level
//   page:C  a page of class C enabled and fully shown for PAGE_SETTLE seconds
//   ad      a full-screen ad on screen for AD_SETTLE seconds (a reward video mid-way)
#include "game/LaunchOptions.h"

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

class TapScript;
class UIPage;

class ShotMoment final : public eng::EngineSystem {
public:
    // Seconds of real time.
    static constexpr float HOME_SETTLE = 0.25f;
    static constexpr float AIM_SWEEP = 0.4f;
    static constexpr float HIT_DELAY = 0.35f;
    static constexpr float END_DELAY = 1.2f;
    static constexpr float END_EARLIEST = 0.6f; // a page closed sooner leaves the outcome up
    static constexpr float PAGE_SETTLE = 0.2f;
    static constexpr float AD_SETTLE = 2.0f;
    // Transition factor from which a page counts as fully shown.
    static constexpr float PAGE_SHOWN = 0.999f;
    // Fade alpha below which the scene counts as faded in.
    static constexpr float FADE_CLEAR = 0.001f;

    // screenshotPath empty: recognise only (tests).
    explicit ShotMoment(ShotMomentRequest request, std::string screenshotPath = {});
    ~ShotMoment() override;
    ShotMoment(const ShotMoment&) = delete;
    ShotMoment& operator=(const ShotMoment&) = delete;

    // False with the reason when the moment cannot exist in this build (an unknown page
    // class).
    bool Validate(std::string& error) const;
    // Looks every frame from now on; with taps, only once they are all done.
    void Attach(const TapScript* after = nullptr);

    // One look at the finished frame.
    bool Look();
    bool reached() const { return m_reachedFrame >= 0; }
    int reachedFrame() const { return m_reachedFrame; }
    const ShotMomentRequest& request() const { return m_request; }
    // "moment <m> not reached in <n> frames"
    std::string NotReachedMessage(int frames) const;

    void Present() override;

private:
    bool HomeShown();
    bool Aiming();
    bool HitShown();
    bool EndShown(bool won);
    bool PageShown();
    bool AdShown();
    // Real seconds the condition has held without a break (0 on the frame it starts).
    float Held(bool condition);

    ShotMomentRequest m_request;
    std::string m_path;
    const TapScript* m_after = nullptr;
    bool m_attached = false;
    int m_reachedFrame = -1;

    float m_since = -1.0f;          // start of the held condition, unscaled time; < 0: not holding
    const void* m_manager = nullptr; // the level manager the event below belongs to
    int m_scoreSeen = 0;
    float m_eventAt = -1.0f;        // hit scored / level finished, unscaled time
    bool m_judged = false;          // the outcome of this attempt has been looked at
    std::vector<eng::Ref<UIPage>> m_openPages; // enabled at the last look
};
