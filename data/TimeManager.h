#pragma once
// TimeManager: bends the engine's time scale for the slow-motion moment around a kick.
// Three states: normal (both flags off), slowing down (m_isSlowMotion: the scale falls
// towards slowdownFactor) and recovering (m_isStop: the scale climbs back to 1 over
// slowdownLength seconds of real time). Lives for the whole run (Singleton).
#include "app/Singleton.h"

class TimeManager : public Singleton<TimeManager> {
public:
    static constexpr float SLOWDOWN_RATE = 3.5f; // time-scale units per real second

    float slowdownFactor = 0.2f; // the slowest time scale
    float slowdownLength = 0.8f; // real seconds from scale 0 back to 1
    bool m_isStop = false;       // recovering towards normal speed
    bool m_isSlowMotion = false; // slowing down
    float m_durationTimer = 0.0f;

    // reset false: start slowing down. reset true: drop to slowdownFactor at once and
    // start recovering.
    void DoSlowmotion(bool reset);
    // Slow motion ends at once: scale 1.
    void SetStop();
    static void ResetTime();

    void Awake() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;

private:
    float Floor() const;
};
