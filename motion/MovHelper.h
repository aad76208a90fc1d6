#pragma once
// Easing curves (Robert Penner's equations) over a normalised time k, and a dispatcher
// that picks a curve by enumeration values, so that components can store the choice as
// two integers. Pure functions; k is never clamped, so the curves extrapolate outside
// [0, 1] (the Circular curves saturate there instead of returning NaN).
#include <cstdint>

namespace MovHelper {

enum class MovType : int32_t { In = 0, Out = 1, InOut = 2, Invalid = 3 };
enum class FuncType : int32_t { Easing = 0, Count = 1 };

namespace Easing {

enum class EasingType : int32_t {
    Linear = 0,
    Quadratic = 1,
    Cubic = 2,
    Quartic = 3,
    Quintic = 4,
    Sinusoidal = 5,
    Exponential = 6,
    Circular = 7,
    Elastic = 8,
    Back = 9,
    Bounce = 10,
};

float Linear(float k);

// Every family: In, Out, InOut, and Get(mType, k), which returns k for any move type
// other than In, Out and InOut (Invalid included).
namespace Quadratic {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Quadratic

namespace Cubic {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Cubic

namespace Quartic {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Quartic

namespace Quintic {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Quintic

namespace Sinusoidal {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Sinusoidal

// In(0) and InOut(0) are exactly 0, Out(1) and InOut(1) exactly 1.
namespace Exponential {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Exponential

namespace Circular {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Circular

// Amplitude 1, period 0.4. In and Out are exact at 0 and 1; InOut is not (about
// -0.0005 at 0 and 1.0005 at 1).
namespace Elastic {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Elastic

// In dips to about -0.1 before rising, Out overshoots 1 by as much.
namespace Back {
inline constexpr float s = 1.70158f;        // overshoot of In and Out
inline constexpr float s2 = s * 1.525f;     // overshoot of InOut (2.5949094)
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Back

namespace Bounce {
float In(float k);
float Out(float k);
float InOut(float k);
float Get(MovType mType, float k);
} // namespace Bounce

} // namespace Easing

namespace H {
// The curve of easingType with movType; k for Linear and for any easing type outside
// the enumeration (and, like every family's Get, for a move type outside In/Out/InOut).
float Get(Easing::EasingType easingType, MovType movType, float k);
} // namespace H

} // namespace MovHelper
