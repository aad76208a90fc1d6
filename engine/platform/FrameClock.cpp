#include "engine/platform/FrameClock.h"

#include "engine/core/Time.h"

#include <thread>

namespace eng {

FrameClock::FrameClock() : m_last(Clock::now()) {}

float FrameClock::Tick()
{
    Clock::time_point now = Clock::now();
    if (m_pacing && Time::targetFrameRate > 0) {
        const double target = 1.0 / Time::targetFrameRate;
        auto seconds = [this](Clock::time_point t) { return std::chrono::duration<double>(t - m_last).count(); };
        // Sleep the bulk, then spin the last millisecond: sleeps overshoot.
        if (const double elapsed = seconds(now); elapsed + 0.002 < target)
            std::this_thread::sleep_for(std::chrono::duration<double>(target - elapsed - 0.001));
        while (seconds(now = Clock::now()) < target) {
        }
    }
    const float seconds = std::chrono::duration<float>(now - m_last).count();
    m_last = now;
    return seconds;
}

} // namespace eng
