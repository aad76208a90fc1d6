#pragma once
// FrameClock: the real length of each frame for a windowed run, and the pacing that
// Time::targetFrameRate asks for when the display does not pace the loop (no vsync).
// Headless and offscreen runs use a fixed frame time instead and need no clock.
#include <chrono>

namespace eng {

class FrameClock {
public:
    FrameClock();
    // Seconds since the previous Tick (or since construction). With pacing on and a
    // target frame rate above 0, first waits out the rest of the target frame length.
    float Tick();
    void SetPacing(bool on) { m_pacing = on; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_last;
    bool m_pacing = false;
};

} // namespace eng
