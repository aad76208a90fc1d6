#pragma once
// AutoPlayer: a bot that plays through the real input path. Once per frame, after
// rendering, it looks at what a player sees (the aim marker, the target circles and
// their rings, the guide line shown after the first stop, the home view, visible
// buttons of the tutorial canvas and of the open pages) and queues pointer events for
// the next frame. It
// never calls game code and never reads the game's decisions. Scene objects are only
// located through the scene's references; from them it reads screen positions and
// visible state.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

class AutoPlayer : public eng::Behaviour {
public:
    // Creates the bot on its own object that survives scene loads.
    static AutoPlayer* Create(float missRate, uint64_t seed);

    // Share of aims placed outside every circle, in [0, 1].
    void Configure(float missRate, uint64_t seed);
    float missRate() const { return m_missRate; }

    // What the bot is doing or waiting for, for stall reports.
    const std::string& Status() const { return m_status; }
    // "level 22 (Level22)": the level played, as a stall or give-up line names it.
    static std::string LevelName();
    // Times the bot stopped waiting for a circle it could not reach, and tapped anyway.
    int GiveUps() const { return m_giveUps; }
    int AimsStarted() const { return m_aims; }
    int AimsMissed() const { return m_plannedMisses; }
    int Taps() const { return m_taps; }
    bool WatchesVideos() const { return m_watchVideos; }

    void Start() override;
    void Reflect(eng::Fields& f) override;

    // Tap points, as fractions of the screen: away from the interface and from the
    // corner the developer reset listens to.
    static constexpr float PLAY_TAP_X = 0.5f;
    static constexpr float PLAY_TAP_Y = 0.3f;
    static constexpr float AIM_TAP_X = 0.5f;
    static constexpr float AIM_TAP_Y = 0.1f;
    static constexpr int PLAY_TAP_INTERVAL = 20; // frames between starting taps
    static constexpr int SETTLE_FRAMES = 20;     // frames a game scene shows before a tap
    static constexpr int RETRY_FRAMES = 60;      // frames a stop may show no effect
    static constexpr int PAGE_PRESS_GAP = 12;    // frames between two presses on pages
    static constexpr float PAGE_READ_SECONDS = 1.0f; // a page is read before its button is pressed
    // Turns of one sweep after which the bot stops waiting for its circle (the circle
    // lies outside the sweep) and taps where the marker comes nearest: three passes.
    static constexpr int GIVE_UP_TURNS = 6;
    // Frames the marker may sweep with no circle to aim at before the bot taps anyway.
    static constexpr int GIVE_UP_FRAMES = 600;

private:
    enum class Phase { Idle, SweepX, TappedX, SweepY, TappedY, Done };

    struct Circle {
        int index = -1;
        glm::vec2 pos{0.0f};
        glm::vec2 prev{0.0f};
        bool hasPrev = false;
        float radius = 0.0f;
        float perfectRadius = 0.0f;
    };
    struct Sample {
        int frame = 0;
        glm::vec2 pos{0.0f};
    };

    eng::Routine Watch();
    void Observe();
    bool HandleAd();
    bool HandlePages();
    bool PressPageButton(const std::string& name, const glm::vec2& centre);
    void Press(const glm::vec2& centre);
    bool HandleTutorial();
    void HandleHome();
    void HandleAim();
    void CollectCircles();
    bool Predict(int axis, float& q1, float& q2) const;
    bool DecideHit(int axis, const Circle& c);
    // Counts the sweep's turns on the axis and, once it has turned GIVE_UP_TURNS times
    // without a stop, decides the stop nearest the circle, reporting it once.
    bool GiveUpWaiting(int axis, const Circle& c);
    void ResetSweepWatch();
    bool DecideMissX();
    bool DecideMissY(float x);
    bool OutsideEveryCircle(const glm::vec2& p) const;
    const Circle* NearestColumn(float x) const;
    void StartAim();
    void TapAim();
    double NextUniform();

    float m_missRate = 0.0f;
    bool m_watchVideos = true; // bot.watch_videos: takes the x3 claim and watches to the end
    uint64_t m_rngState = 1;
    std::string m_status = "starting";

    Phase m_phase = Phase::Idle;
    bool m_missThisAim = false;
    int m_targetIndex = -1; // circle chosen for this aim (pool index)
    int m_tapFrame = -1;
    int m_turnsSeen = 0;
    // Watch of the sweep the bot waits on: direction of the last step, turns, nearest
    // distance to the circle seen, frames without any circle.
    float m_sweepDir = 0.0f;
    int m_sweepTurns = 0;
    float m_nearest = 1e9f;
    bool m_gaveUpReported = false;
    int m_noCircleFrames = 0;
    int m_giveUps = 0;
    std::vector<Sample> m_samples;
    std::vector<Circle> m_circles;
    std::vector<glm::vec2> m_lastCirclePos; // by pool index, from the previous frame
    std::vector<int> m_lastCircleFrame;

    int m_sceneFrames = 0;       // frames the current game scene has been observed
    const void* m_scene = nullptr; // identity of the observed level manager
    int m_lastPlayTap = -1000;
    int m_releaseAtFrame = -1;   // pending release of a button press
    glm::vec2 m_releasePos{0.0f};
    int m_handShows = 0;         // appearances of the tutorial hand seen
    // Pages: the button about to be pressed must stand still for a frame (panels slide
    // in); the character choice is answered by a cell, then by its confirmation.
    std::string m_pageButton;
    glm::vec2 m_pageButtonPos{0.0f};
    int m_pageButtonFrame = -10;
    int m_lastPagePress = -1000;
    const void* m_characterPickedOn = nullptr; // the choice page a cell was pressed on
    bool m_handWasShown = false;

    int m_aims = 0;
    int m_plannedMisses = 0;
    int m_taps = 0;
};
