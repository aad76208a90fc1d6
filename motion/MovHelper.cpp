/*
 * Turns an easing type, a move type and a progress k into an eased value through a table of
 * function pointers. H::Get range-checks the easing type and hands the table row to Pick, which
 * chooses the curve; each family's Get does the same with a fixed row. In each family Out(k) is 1
 * - In(1 - k), and InOut is a half-size In up to k = 0.5 followed by a half-size Out, rounding and
 * exact end values aside. There is no shared state, so calls need no order.
 */
#include "motion/MovHelper.h"

#include "motion/PzMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace MovHelper {
namespace {

constexpr float PI = Pz::Math::PI;

using Curve = float (*)(float);

// One table row. Plain function pointers let the whole table be constexpr.
struct Family {
    Curve in;
    Curve out;
    Curve inOut;
};

// A move type outside the three, Invalid included, falls back to linear motion instead of failing.
float Pick(const Family& f, MovType mType, float k)
{
    switch (mType) {
    case MovType::In: return f.in(k);
    case MovType::Out: return f.out(k);
    case MovType::InOut: return f.inOut(k);
    default: return k;
    }
}

float Pow2(float x) { return std::pow(2.0f, x); }

// Outside [0, 1] the Circular radicand goes negative; the curve saturates there rather
// than turning into NaN, which would poison every position computed from it.
float SqrtClamped(float x) { return std::sqrt(std::max(0.0f, x)); }

// Elastic oscillation: period 0.4, phase offset 0.1 (a quarter period).
float ElasticSine(float x) { return std::sin((x - 0.1f) * (2.0f * PI) / 0.4f); }

} // namespace

namespace Easing {

float Linear(float k) { return k; }

namespace Quadratic {
float In(float k) { return k * k; }
float Out(float k) { return k * (2.0f - k); }
// The halves meet at 0.5 when k2 is 1. For k = 0.75, k2 is 1.5 and the result is -0.5 * (0.5 *
// -1.5 - 1) = 0.875.
float InOut(float k)
{
    const float k2 = k * 2.0f;
    if (k2 < 1.0f)
        return 0.5f * k2 * k2;
    return -0.5f * ((k2 - 1.0f) * (k2 - 3.0f) - 1.0f);
}
} // namespace Quadratic

namespace Cubic {
float In(float k) { return k * k * k; }
float Out(float k)
{
    const float j = k - 1.0f;
    return j * j * j + 1.0f;
}
float InOut(float k)
{
    // Doubling k lets each half run a full curve. In the second half j goes from -1 to 0: k = 0.75
    // gives j = -0.5 and 0.5 * (-0.125 + 2) = 0.9375.
    const float k2 = k * 2.0f;
    if (k2 < 1.0f)
        return 0.5f * k2 * k2 * k2;
    const float j = k2 - 2.0f;
    return 0.5f * (j * j * j + 2.0f);
}
} // namespace Cubic

namespace Quartic {
float In(float k) { return k * k * k * k; }
float Out(float k)
{
    const float j = k - 1.0f;
    // An even power loses the sign of j, so it is subtracted from 1 here, where the odd powers of
    // Cubic and Quintic are added.
    return 1.0f - j * j * j * j;
}
float InOut(float k)
{
    const float k2 = k * 2.0f;
    if (k2 < 1.0f)
        return 0.5f * k2 * k2 * k2 * k2;
    const float j = k2 - 2.0f;
    return -0.5f * (j * j * j * j - 2.0f);
}
} // namespace Quartic

namespace Quintic {
float In(float k) { return k * k * k * k * k; }
float Out(float k)
{
    const float j = k - 1.0f;
    return j * j * j * j * j + 1.0f;
}
float InOut(float k)
{
    const float k2 = k * 2.0f;
    if (k2 < 1.0f)
        return 0.5f * k2 * k2 * k2 * k2 * k2;
    const float j = k2 - 2.0f;
    return 0.5f * (j * j * j * j * j + 2.0f);
}
} // namespace Quintic

namespace Sinusoidal {
float In(float k) { return 1.0f - std::cos(k * PI / 2.0f); }
float Out(float k) { return std::sin(k * PI / 2.0f); }
float InOut(float k) { return 0.5f * (1.0f - std::cos(k * PI)); }
} // namespace Sinusoidal

namespace Exponential {
// The power alone would give 2^-10, about 0.001, at k = 0, so a move would start with a small
// jump; the exact test removes it. Out has the same gap at k = 1.
float In(float k) { return k == 0.0f ? 0.0f : Pow2(10.0f * (k - 1.0f)); }
float Out(float k) { return k == 1.0f ? 1.0f : 1.0f - Pow2(-10.0f * k); }
float InOut(float k)
{
    if (k == 0.0f)
        return 0.0f;
    if (k == 1.0f)
        return 1.0f;
    const float k2 = k * 2.0f;
    if (k2 < 1.0f)
        return 0.5f * Pow2(10.0f * (k2 - 1.0f));
    return 0.5f * (2.0f - Pow2(-10.0f * (k2 - 1.0f)));
}
} // namespace Exponential

namespace Circular {
float In(float k) { return 1.0f - SqrtClamped(1.0f - k * k); }
float Out(float k)
{
    const float j = k - 1.0f;
    return SqrtClamped(1.0f - j * j);
}
float InOut(float k)
{
    const float k2 = k * 2.0f;
    // k = 0.25 gives k2 = 0.5 and -0.5 * (0.866 - 1), about 0.067.
    if (k2 < 1.0f)
        return -0.5f * (SqrtClamped(1.0f - k2 * k2) - 1.0f);
    const float j = k2 - 2.0f;
    return 0.5f * (SqrtClamped(1.0f - j * j) + 1.0f);
}
} // namespace Circular

namespace Elastic {
// A sine whose amplitude grows as 2^(10j), so the swings widen towards the end: In(0.8) has j =
// -0.2, amplitude 0.25 and sine 1, giving -0.25. The end values are returned directly because the
// formula misses 0 by about 0.001 at k = 0.
float In(float k)
{
    if (k == 0.0f)
        return 0.0f;
    if (k == 1.0f)
        return 1.0f;
    const float j = k - 1.0f;
    return -Pow2(10.0f * j) * ElasticSine(j);
}
float Out(float k)
{
    if (k == 0.0f)
        return 0.0f;
    if (k == 1.0f)
        return 1.0f;
    // The mirrored case swings around 1 and dies out: Out(0.2) is 0.25 * 1 + 1 = 1.25, so callers
    // must accept values above 1.
    return Pow2(-10.0f * k) * ElasticSine(k) + 1.0f;
}
float InOut(float k)
{
    // a runs from -1 to 1 and is 0 at the midpoint, where the sine is -1 and both branches give
    // 0.5.
    const float a = k * 2.0f - 1.0f;
    if (a < 0.0f)
        return -0.5f * Pow2(10.0f * a) * ElasticSine(a);
    return 0.5f * Pow2(-10.0f * a) * ElasticSine(a) + 1.0f;
}
} // namespace Elastic

namespace Back {
// Negative while k is below s / (s + 1), about 0.63; In(0.5) is about -0.088.
float In(float k) { return k * k * ((s + 1.0f) * k - s); }
float Out(float k)
{
    const float j = k - 1.0f;
    return j * j * ((s + 1.0f) * j + s) + 1.0f;
}
float InOut(float k)
{
    const float k2 = k * 2.0f;
    // s2 cancels out at k2 = 1, so the halves meet at 0.5 whatever overshoot is chosen.
    if (k2 < 1.0f)
        return 0.5f * k2 * k2 * ((s2 + 1.0f) * k2 - s2);
    const float j = k2 - 2.0f;
    return 0.5f * (j * j * ((s2 + 1.0f) * j + s2) + 2.0f);
}
} // namespace Back

namespace Bounce {
// Four parabolas with the same steepness. c is 2.75 squared, so the first reaches 1 at k = 1 /
// 2.75; each later one is centred on its own interval and its added constant brings it back to 1
// at both ends. Changing one number alone breaks these joins. Out(0.5) falls in the second: j is
// about -0.045 and the result 0.765625.
float Out(float k)
{
    constexpr float c = 7.5625f;
    if (k < 1.0f / 2.75f)
        return c * k * k;
    if (k < 2.0f / 2.75f) {
        const float j = k - 1.5f / 2.75f;
        return c * j * j + 0.75f;
    }
    if (k < 2.5f / 2.75f) {
        const float j = k - 2.25f / 2.75f;
        return c * j * j + 0.9375f;
    }
    const float j = k - 2.625f / 2.75f;
    return c * j * j + 0.984375f;
}
// Derived from Out, so the bounces come first: In(0.5) is 1 - 0.765625 = 0.234375.
float In(float k) { return 1.0f - Out(1.0f - k); }
float InOut(float k)
{
    if (k < 0.5f)
        return 0.5f * (1.0f - Out(1.0f - k * 2.0f));
    return 0.5f * Out(k * 2.0f - 1.0f) + 0.5f;
}
} // namespace Bounce

} // namespace Easing

namespace {
using namespace Easing;

// Indexed by EasingType.
constexpr Family FAMILIES[] = {
    {Linear, Linear, Linear},
    {Quadratic::In, Quadratic::Out, Quadratic::InOut},
    {Cubic::In, Cubic::Out, Cubic::InOut},
    {Quartic::In, Quartic::Out, Quartic::InOut},
    {Quintic::In, Quintic::Out, Quintic::InOut},
    {Sinusoidal::In, Sinusoidal::Out, Sinusoidal::InOut},
    {Exponential::In, Exponential::Out, Exponential::InOut},
    {Circular::In, Circular::Out, Circular::InOut},
    {Elastic::In, Elastic::Out, Elastic::InOut},
    {Back::In, Back::Out, Back::InOut},
    {Bounce::In, Bounce::Out, Bounce::InOut},
};
// Catches a missing or extra row, provided Bounce stays the last enumerator; it cannot notice rows
// in the wrong order.
static_assert(std::size(FAMILIES) == static_cast<size_t>(EasingType::Bounce) + 1);

// Does no range check: its callers pass fixed enumerators.
const Family& FamilyOf(EasingType type) { return FAMILIES[static_cast<int>(type)]; }
} // namespace

namespace Easing {
float Quadratic::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Quadratic), mType, k); }
float Cubic::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Cubic), mType, k); }
float Quartic::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Quartic), mType, k); }
float Quintic::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Quintic), mType, k); }
float Sinusoidal::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Sinusoidal), mType, k); }
float Exponential::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Exponential), mType, k); }
float Circular::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Circular), mType, k); }
float Elastic::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Elastic), mType, k); }
float Back::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Back), mType, k); }
float Bounce::Get(MovType mType, float k) { return Pick(FamilyOf(EasingType::Bounce), mType, k); }
} // namespace Easing

// The easing type may come from a stored integer, so it is checked before it indexes the table; a
// value outside gives k.
float H::Get(Easing::EasingType easingType, MovType movType, float k)
{
    const int index = static_cast<int>(easingType);
    if (index < 0 || index >= static_cast<int>(std::size(FAMILIES)))
        return k;
    return Pick(FAMILIES[index], movType, k);
}

} // namespace MovHelper
