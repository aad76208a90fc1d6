/*
 * Checks easing curves in two ways: against a table of hand-worked values and against each other.
 * Most tests send an easing type, a move type and a progress k down two routes, FamilyGet, which
 * calls the family's own function, and MovHelper::H::Get, the dispatcher, and compare the results.
 * The remaining tests call single curves directly for exact end points, overshoot, joins between
 * pieces and k outside 0 to 1. The tests share nothing but constant tables, so they can run in any
 * order.
 */
#include "motion/MovHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using MovHelper::MovType;
using MovHelper::Easing::EasingType;
namespace E = MovHelper::Easing;

// Rows are filled by position, so a change in the order of these fields silently changes the
// meaning of the two floats at the end of each row.
struct CurveCase {
    EasingType type;
    MovType mov;
    float k;
    // Many values follow from the In curve. Out at k is 1 - In(1 - k): Elastic In at 0.8 is -0.25,
    // so Out at 0.2 is 1.25. InOut at 0.25 is half of In at 0.5 for the power curves: Cubic gives
    // 0.125 / 2 = 0.0625.
    float expected;
};

// End points and known midpoints of every family and move type.
const std::vector<CurveCase> CURVE_CASES = {
    {EasingType::Linear, MovType::In, 0.3f, 0.3f},
    {EasingType::Quadratic, MovType::In, 0.0f, 0.0f},
    {EasingType::Quadratic, MovType::In, 0.5f, 0.25f},
    {EasingType::Quadratic, MovType::In, 1.0f, 1.0f},
    {EasingType::Quadratic, MovType::Out, 0.0f, 0.0f},
    {EasingType::Quadratic, MovType::Out, 0.5f, 0.75f},
    {EasingType::Quadratic, MovType::Out, 1.0f, 1.0f},
    {EasingType::Quadratic, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Quadratic, MovType::InOut, 0.25f, 0.125f},
    {EasingType::Quadratic, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Quadratic, MovType::InOut, 0.75f, 0.875f},
    {EasingType::Quadratic, MovType::InOut, 1.0f, 1.0f},
    {EasingType::Cubic, MovType::In, 0.0f, 0.0f},
    {EasingType::Cubic, MovType::In, 0.5f, 0.125f},
    {EasingType::Cubic, MovType::In, 1.0f, 1.0f},
    {EasingType::Cubic, MovType::Out, 0.0f, 0.0f},
    {EasingType::Cubic, MovType::Out, 0.5f, 0.875f},
    {EasingType::Cubic, MovType::Out, 1.0f, 1.0f},
    {EasingType::Cubic, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Cubic, MovType::InOut, 0.25f, 0.0625f},
    {EasingType::Cubic, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Cubic, MovType::InOut, 0.75f, 0.9375f},
    {EasingType::Cubic, MovType::InOut, 1.0f, 1.0f},
    {EasingType::Quartic, MovType::In, 0.0f, 0.0f},
    {EasingType::Quartic, MovType::In, 0.5f, 0.0625f},
    {EasingType::Quartic, MovType::In, 1.0f, 1.0f},
    {EasingType::Quartic, MovType::Out, 0.0f, 0.0f},
    {EasingType::Quartic, MovType::Out, 0.5f, 0.9375f},
    {EasingType::Quartic, MovType::Out, 1.0f, 1.0f},
    {EasingType::Quartic, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Quartic, MovType::InOut, 0.25f, 0.03125f},
    {EasingType::Quartic, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Quartic, MovType::InOut, 0.75f, 0.96875f},
    {EasingType::Quartic, MovType::InOut, 1.0f, 1.0f},
    {EasingType::Quintic, MovType::In, 0.0f, 0.0f},
    {EasingType::Quintic, MovType::In, 0.5f, 0.03125f},
    {EasingType::Quintic, MovType::In, 1.0f, 1.0f},
    {EasingType::Quintic, MovType::Out, 0.0f, 0.0f},
    {EasingType::Quintic, MovType::Out, 0.5f, 0.96875f},
    {EasingType::Quintic, MovType::Out, 1.0f, 1.0f},
    {EasingType::Quintic, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Quintic, MovType::InOut, 0.25f, 0.015625f},
    {EasingType::Quintic, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Quintic, MovType::InOut, 0.75f, 0.984375f},
    {EasingType::Quintic, MovType::InOut, 1.0f, 1.0f},
    {EasingType::Sinusoidal, MovType::In, 0.0f, 0.0f},
    {EasingType::Sinusoidal, MovType::In, 0.5f, 0.29289322f},
    {EasingType::Sinusoidal, MovType::In, 1.0f, 1.0f},
    {EasingType::Sinusoidal, MovType::Out, 0.0f, 0.0f},
    {EasingType::Sinusoidal, MovType::Out, 0.5f, 0.70710678f},
    {EasingType::Sinusoidal, MovType::Out, 1.0f, 1.0f},
    {EasingType::Sinusoidal, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Sinusoidal, MovType::InOut, 0.25f, 0.14644661f},
    {EasingType::Sinusoidal, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Sinusoidal, MovType::InOut, 1.0f, 1.0f},
    {EasingType::Exponential, MovType::In, 0.5f, 0.03125f},
    {EasingType::Exponential, MovType::In, 1.0f, 1.0f},
    {EasingType::Exponential, MovType::Out, 0.0f, 0.0f},
    {EasingType::Exponential, MovType::Out, 0.5f, 0.96875f},
    {EasingType::Exponential, MovType::InOut, 0.25f, 0.015625f},
    {EasingType::Exponential, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Exponential, MovType::InOut, 0.75f, 0.984375f},
    {EasingType::Circular, MovType::In, 0.0f, 0.0f},
    {EasingType::Circular, MovType::In, 0.5f, 0.13397460f},
    {EasingType::Circular, MovType::In, 1.0f, 1.0f},
    {EasingType::Circular, MovType::Out, 0.0f, 0.0f},
    {EasingType::Circular, MovType::Out, 0.5f, 0.86602540f},
    {EasingType::Circular, MovType::Out, 1.0f, 1.0f},
    {EasingType::Circular, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Circular, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Circular, MovType::InOut, 1.0f, 1.0f},
    {EasingType::Elastic, MovType::In, 0.8f, -0.25f},
    {EasingType::Elastic, MovType::Out, 0.2f, 1.25f},
    {EasingType::Elastic, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Back, MovType::In, 0.0f, 0.0f},
    {EasingType::Back, MovType::In, 0.5f, -0.08769750f},
    {EasingType::Back, MovType::In, 1.0f, 1.0f},
    {EasingType::Back, MovType::Out, 0.0f, 0.0f},
    {EasingType::Back, MovType::Out, 0.5f, 1.08769750f},
    {EasingType::Back, MovType::Out, 1.0f, 1.0f},
    {EasingType::Back, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Back, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Back, MovType::InOut, 1.0f, 1.0f},
    {EasingType::Bounce, MovType::In, 0.0f, 0.0f},
    {EasingType::Bounce, MovType::In, 0.5f, 0.234375f},
    {EasingType::Bounce, MovType::In, 1.0f, 1.0f},
    {EasingType::Bounce, MovType::Out, 0.0f, 0.0f},
    {EasingType::Bounce, MovType::Out, 0.2f, 0.3025f},
    {EasingType::Bounce, MovType::Out, 0.5f, 0.765625f},
    {EasingType::Bounce, MovType::Out, 1.0f, 1.0f},
    {EasingType::Bounce, MovType::InOut, 0.0f, 0.0f},
    {EasingType::Bounce, MovType::InOut, 0.5f, 0.5f},
    {EasingType::Bounce, MovType::InOut, 1.0f, 1.0f},
};

// Each family's own Get, so that the families and the dispatcher are checked apart.
float FamilyGet(EasingType type, MovType mov, float k)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a family that is missing here.
    switch (type) {
    // Linear takes no move type, so mov is dropped and even an invalid one gives k.
    case EasingType::Linear: return E::Linear(k);
    case EasingType::Quadratic: return E::Quadratic::Get(mov, k);
    case EasingType::Cubic: return E::Cubic::Get(mov, k);
    case EasingType::Quartic: return E::Quartic::Get(mov, k);
    case EasingType::Quintic: return E::Quintic::Get(mov, k);
    case EasingType::Sinusoidal: return E::Sinusoidal::Get(mov, k);
    case EasingType::Exponential: return E::Exponential::Get(mov, k);
    case EasingType::Circular: return E::Circular::Get(mov, k);
    case EasingType::Elastic: return E::Elastic::Get(mov, k);
    case EasingType::Back: return E::Back::Get(mov, k);
    case EasingType::Bounce: return E::Bounce::Get(mov, k);
    }
    // NaN equals nothing, itself included, so a type without a case fails both EXPECT_EQ and
    // EXPECT_NEAR instead of passing by chance.
    return std::numeric_limits<float>::quiet_NaN();
}

// Kept by hand: a family left out of this list is skipped by the sweeps below without any failure.
const EasingType ALL_TYPES[] = {
    EasingType::Linear, EasingType::Quadratic, EasingType::Cubic, EasingType::Quartic,
    EasingType::Quintic, EasingType::Sinusoidal, EasingType::Exponential, EasingType::Circular,
    EasingType::Elastic, EasingType::Back, EasingType::Bounce,
};

TEST(MovHelper, CurveTable)
{
    for (const CurveCase& c : CURVE_CASES) {
        // The trace is attached to failures inside this iteration only. Without it a failure would
        // show two floats and not the row they came from.
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " mov "
                                        << static_cast<int>(c.mov) << " k " << c.k);
        // The tolerance of 2e-6 leaves room for rounding in the root, sine and power curves; near
        // 1 it is about 17 float steps.
        EXPECT_NEAR(FamilyGet(c.type, c.mov, c.k), c.expected, 2e-6f);
        EXPECT_NEAR(MovHelper::H::Get(c.type, c.mov, c.k), c.expected, 2e-6f);
    }
}

TEST(MovHelper, DispatcherMatchesEveryFamilyOverTheWholeRange)
{
    // 11 types x 3 moves x 29 values of i, so 957 comparisons, with k running from -0.2 to 1.2.
    for (EasingType type : ALL_TYPES)
        for (MovType mov : {MovType::In, MovType::Out, MovType::InOut})
            for (int i = -4; i <= 24; ++i) {
                // Dividing a whole number, rather than adding 0.05 again and again, keeps 0, 0.5
                // and 1 exact, which are the values where a curve may switch to a special case.
                const float k = static_cast<float>(i) / 20.0f;
                // Exact equality is wanted because both routes should end in the same function. It
                // also rules out NaN over this range, as NaN would not equal itself.
                EXPECT_EQ(MovHelper::H::Get(type, mov, k), FamilyGet(type, mov, k))
                    << "type " << static_cast<int>(type) << " mov " << static_cast<int>(mov) << " k " << k;
            }
}

TEST(MovHelper, UnknownMoveOrEasingTypeGivesBackK)
{
    // Casting values such as 1000 or -1 is well defined only while the enum has a fixed underlying
    // type, which an enum class has.
    const MovType badMoves[] = {MovType::Invalid, static_cast<MovType>(4), static_cast<MovType>(-1),
                                static_cast<MovType>(1000)};
    // Most curves give k itself at 0 and 1, so 0.37 and 1.5 carry the proof: Quadratic In would
    // turn 0.37 into 0.1369. The 1.5 also shows that the fallback does not clamp.
    for (float k : {0.0f, 0.37f, 1.0f, 1.5f}) {
        for (EasingType type : ALL_TYPES)
            for (MovType mov : badMoves) {
                EXPECT_EQ(FamilyGet(type, mov, k), k);
                EXPECT_EQ(MovHelper::H::Get(type, mov, k), k);
            }
        // Now the move type is valid and the easing type is not. Linear belongs here too, as it
        // gives k for every move. A new easing type with the value 11 would break the expectation
        // below.
        for (MovType mov : {MovType::In, MovType::Out, MovType::InOut}) {
            EXPECT_EQ(MovHelper::H::Get(EasingType::Linear, mov, k), k);
            EXPECT_EQ(MovHelper::H::Get(static_cast<EasingType>(11), mov, k), k);
            EXPECT_EQ(MovHelper::H::Get(static_cast<EasingType>(-1), mov, k), k);
        }
    }
}

TEST(MovHelper, ExactEndPointsWhereTheFormulaHasACase)
{
    // The plain power 2^(10(k - 1)) gives 2^-10, about 0.00098, at k = 0, so an exact 0 needs a
    // branch of its own. Out has the same gap at k = 1.
    EXPECT_EQ(E::Exponential::In(0.0f), 0.0f);
    EXPECT_EQ(E::Exponential::Out(1.0f), 1.0f);
    EXPECT_EQ(E::Exponential::InOut(0.0f), 0.0f);
    EXPECT_EQ(E::Exponential::InOut(1.0f), 1.0f);
    EXPECT_EQ(E::Elastic::In(0.0f), 0.0f);
    EXPECT_EQ(E::Elastic::In(1.0f), 1.0f);
    EXPECT_EQ(E::Elastic::Out(0.0f), 0.0f);
    EXPECT_EQ(E::Elastic::Out(1.0f), 1.0f);
    // These ends come out of the parabola arithmetic, so a few float steps of rounding are
    // allowed.
    EXPECT_FLOAT_EQ(E::Bounce::Out(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(E::Bounce::Out(1.0f), 1.0f);
    // Without a case of its own, Elastic InOut misses both ends by about 0.0005.
    EXPECT_NEAR(E::Elastic::InOut(0.0f), -0.00048828f, 1e-6f);
    // The miss is half of 2^-10, or 0.00048828, and the two ends mirror each other around 0.5. A
    // caller that needs the exact end value has to set it itself.
    EXPECT_NEAR(E::Elastic::InOut(1.0f), 1.00048828f, 1e-6f);
}

TEST(MovHelper, BackDipsAndOvershootsByAboutATenth)
{
    EXPECT_FLOAT_EQ(E::Back::s, 1.70158f);
    // This is s x 1.525, so that InOut, which squeezes each half into half the range, still
    // overshoots visibly.
    EXPECT_FLOAT_EQ(E::Back::s2, 2.5949094f);
    // Both start values lie on the wrong side of the result, so the first samples replace them.
    float minIn = 1.0f;
    float maxOut = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float k = static_cast<float>(i) / 1000.0f;
        // In is k x k x ((s + 1) k - s), lowest near k = 0.42 at about -0.1. The curve is flat
        // there, so a grid of 0.001 loses far less than the tolerance.
        minIn = std::min(minIn, E::Back::In(k));
        // Out mirrors In, so its peak of about 1.1 lies near k = 0.58.
        maxOut = std::max(maxOut, E::Back::Out(k));
    }
    EXPECT_NEAR(minIn, -0.1f, 0.001f);
    EXPECT_NEAR(maxOut, 1.1f, 0.001f);
    // Half of the curve with s2 at 0.2: 0.5 x 0.04 x (3.5949 x 0.2 - 2.5949) is about -0.0375. The
    // check at 0.9 is its mirror, about 1.0375.
    EXPECT_LT(E::Back::InOut(0.1f), 0.0f);
    EXPECT_GT(E::Back::InOut(0.9f), 1.0f);
}

TEST(MovHelper, BounceOutIsContinuousAtItsBreakpoints)
{
    for (float b : {1.0f / 2.75f, 2.0f / 2.75f, 2.5f / 2.75f}) {
        // The closest float below the breakpoint falls to the earlier parabola, so the two calls
        // compare neighbouring pieces. Each pair should meet at 1: at 2 / 2.75 the earlier piece
        // gives 0.25 + 0.75.
        const float below = std::nextafter(b, 0.0f);
        EXPECT_NEAR(E::Bounce::Out(below), E::Bounce::Out(b), 1e-5f) << b;
    }
    EXPECT_NEAR(E::Bounce::Out(1.0f / 2.75f), 1.0f, 1e-6f); // the first bounce touches down
}

TEST(MovHelper, CurvesExtrapolateWithoutNaN)
{
    // k is not clamped: the polynomial curves keep going, Circular saturates.
    EXPECT_FLOAT_EQ(E::Quadratic::In(2.0f), 4.0f);
    EXPECT_FLOAT_EQ(E::Linear(-0.5f), -0.5f);
    // Values just outside the range matter as much as distant ones: at 1.01 the circle's 1 - k x k
    // is already -0.0201, whose square root would be NaN.
    for (EasingType type : ALL_TYPES)
        for (MovType mov : {MovType::In, MovType::Out, MovType::InOut})
            for (float k : {-0.5f, -0.01f, 1.01f, 1.5f, 3.0f})
                EXPECT_FALSE(std::isnan(MovHelper::H::Get(type, mov, k)))
                    << "type " << static_cast<int>(type) << " mov " << static_cast<int>(mov) << " k " << k;
    // 1 - 1.44 is negative; with the root held at 0, In stays at 1 and Out, below, at 0.
    EXPECT_EQ(E::Circular::In(1.2f), 1.0f);
    EXPECT_EQ(E::Circular::Out(-0.2f), 0.0f);
}

} // namespace
