/*
 * Measures frame time with SDL's performance counter and, when pacing, waits until the target
 * length has passed.
 */
#include "engine/platform/FrameClock.h"

#include "engine/core/Time.h"

#include <SDL.h>

namespace eng {

FrameClock::FrameClock() : m_last(SDL_GetPerformanceCounter()) {}

float FrameClock::Tick()
{
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 now = SDL_GetPerformanceCounter();
    if (m_pacing && Time::targetFrameRate > 0) {
        const double target = 1.0 / Time::targetFrameRate;
        // At 60 frames per second with 6 ms used, about 9.7 ms remain after the 1 ms reserve;
        // SDL_Delay gets 9 and the loop spins out the rest.
        double elapsed = static_cast<double>(now - m_last) / frequency;
        // Sleep the bulk, then spin the last millisecond: sleeps overshoot.
        if (elapsed + 0.002 < target)
            SDL_Delay(static_cast<Uint32>((target - elapsed - 0.001) * 1000.0));
        while ((elapsed = static_cast<double>((now = SDL_GetPerformanceCounter()) - m_last) / frequency) < target) {
        }
    }
    const double seconds = static_cast<double>(now - m_last) / frequency;
    // Reuses the reading that ended the wait, so no time is lost between frames.
    m_last = now;
    return static_cast<float>(seconds);
}

} // namespace eng
