/*
 * Holds the parts of the weighted draw that don't depend on the result type: a replaceable clock,
 * the blend between two weights and the pick itself. StatFunc stamps results with the clock,
 * builds weights with StatInterpolate and hands them to StatPickWeighted.
 */
#include "app/PzStatFunc.h"

#include "motion/MovHelper.h"
#include "motion/PzMath.h"

#include <chrono>
#include <iterator>

namespace Pz {
namespace {

StatClock::Source& ClockSource()
{
    // Built on first use, so it is ready even for a call made during static initialization.
    static StatClock::Source source;
    return source;
}

using Curve = float (*)(float);

// Indexed by STAT_FUNC.
constexpr Curve CURVES[] = {
    MovHelper::Easing::Linear,          // FUNC_LINEAR:  t
    Pz::Math::SmoothStepFast,           // FUNC_SMOOTH:  3c^2 - 2c^3, c = clamp(t, 0, 1)
    MovHelper::Easing::Sinusoidal::In,  // FUNC_INV_COS: 1 - cos(t pi / 2)
    MovHelper::Easing::Sinusoidal::Out, // FUNC_SIN:     sin(t pi / 2)
};

} // namespace

int64_t StatClock::Now()
{
    if (const Source& source = ClockSource())
        return source();
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StatClock::SetSource(Source source) { ClockSource() = std::move(source); }

float StatInterpolate(STAT_FUNC func, float w, float wEnd, float t, float unchanged)
{
    // The id is used as an index, so CURVES must keep the order of STAT_FUNC.
    const int index = static_cast<int>(func);
    if (index < 0 || index >= static_cast<int>(std::size(CURVES)))
        return unchanged;
    const float g = CURVES[index](t);
    return w * (1.0f - g) + wEnd * g;
}

int StatPickWeighted(const float* weights, size_t count, float u)
{
    // Negative weights would shift the draw onto the wrong results, so they count as 0.
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i)
        if (weights[i] > 0.0f)
            sum += weights[i];
    // Weights 1, 0, 3 with u = 0.5 give r = 2; the first leaves 1, the second is skipped, the
    // third gives -2, so index 2 is picked.
    float r = sum * u;
    int lastPositive = -1;
    for (size_t i = 0; i < count; ++i) {
        // Negated so that a NaN weight is skipped too, just as the sum leaves it out.
        if (!(weights[i] > 0.0f))
            continue;
        r -= weights[i];
        lastPositive = static_cast<int>(i);
        if (r <= 0.0f)
            return lastPositive;
    }
    return lastPositive;
}

} // namespace Pz
