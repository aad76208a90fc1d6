/*
 * Checks smoothing, stepping, moving, scaling and segment crossing against values worked out by
 * hand. MoveHandler and ScaleHandler depend on the global eng::Time::deltaTime as well as on their
 * arguments, so their tests set a frame length first and reset the clock afterwards. MoveHandler
 * gives two results, a position through a reference and a progress value as its return, and the
 * tests check both. The random test likewise seeds a shared generator before it draws.
 */
#include "motion/PzMath.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace M = Pz::Math;

// Compares each component on its own, so the tolerance is not a limit on the distance. A failure
// is reported at the lines in here, not at the caller's.
void ExpectVec3Near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(PzMath, SmoothSteps)
{
    struct Case {
        // smooth is 6t^5 - 15t^4 + 10t^3 and fast is 3t^2 - 2t^3. At t = 0.25 that makes
        // 0.103515625 and 0.1875 - 0.03125 = 0.15625.
        float t, smooth, fast;
    };
    // The rows at -3 and 7 pin the clamping: unclamped, the polynomials would run far outside 0 to
    // 1.
    const Case cases[] = {
        {-3.0f, 0.0f, 0.0f},      {0.0f, 0.0f, 0.0f},  {0.25f, 0.103515625f, 0.15625f},
        {0.5f, 0.5f, 0.5f},       {0.75f, 0.896484375f, 0.84375f},
        {1.0f, 1.0f, 1.0f},       {7.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(M::SmoothStep(c.t), c.smooth) << c.t;
        EXPECT_FLOAT_EQ(M::SmoothIn(c.t), c.smooth) << c.t;
        // SmoothOut is the mirrored curve, so 1 - t must give the same value. The t values are
        // exact in binary, so the subtraction adds no rounding.
        EXPECT_FLOAT_EQ(M::SmoothOut(1.0f - c.t), c.smooth) << c.t;
        EXPECT_FLOAT_EQ(M::SmoothStepFast(c.t), c.fast) << c.t;
    }
    EXPECT_EQ(M::SmoothOut(0.0f), 1.0f);
}

TEST(PzMath, SmoothInOutFactorEnvelope)
{
    // In over [1, 3], plateau, out over [5, 7].
    struct Case {
        float time, expected;
    };
    // The ramps are passed as start and length, not start and end: 1 + 2 = 3 and 5 + 2 = 7.
    const Case cases[] = {
        {0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.5f}, {3.0f, 1.0f}, {4.0f, 1.0f},
        {5.0f, 1.0f}, {6.0f, 0.5f}, {7.0f, 0.0f}, {9.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(M::SmoothInOutFactor(c.time, 1.0f, 2.0f, 5.0f, 2.0f), c.expected) << c.time;

    // Overlapping ramps multiply.
    EXPECT_FLOAT_EQ(M::SmoothInOutFactor(2.0f, 0.0f, 4.0f, 1.0f, 4.0f), M::SmoothStep(0.5f) * M::SmoothStep(0.75f));

    // Zero-length ramps are steps, never NaN.
    EXPECT_EQ(M::SmoothInOutFactor(0.0f, 0.0f, 0.0f, 1.0f, 0.0f), 0.0f);
    // With both lengths zero the plateau is open at both ends: 0 at time 0, 1 strictly between, 0
    // again at time 1.
    EXPECT_EQ(M::SmoothInOutFactor(0.5f, 0.0f, 0.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(M::SmoothInOutFactor(1.0f, 0.0f, 0.0f, 1.0f, 0.0f), 0.0f);
}

TEST(PzMath, StepToDesiredValue)
{
    struct Case {
        // expected is the signed step to add to curr, not the new value: 5 towards 2 by at most 1
        // gives -1, not 4.
        float curr, desired, maxStep, expected;
    };
    const Case cases[] = {
        {5.0f, 2.0f, 1.0f, -1.0f}, {5.0f, 5.5f, 1.0f, 0.5f}, {0.0f, 10.0f, 3.0f, 3.0f},
        {4.0f, 4.0f, 1.0f, 0.0f},  {0.0f, 10.0f, 0.0f, 0.0f},
        {0.0f, 10.0f, -1.0f, 0.0f}, // a negative limit never steps away from the target
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(M::StepToDesiredValue(c.curr, c.desired, c.maxStep), c.expected)
            << c.curr << " -> " << c.desired << " by " << c.maxStep;
}

TEST(PzMath, StepToDesiredVector3)
{
    // Starting away from zero tells an offset from a position; from the origin the two would look
    // the same.
    const glm::vec3 from(1, 1, 1);
    // The way (3, 4, 0) has length 5, so a limit of 1 gives a fifth of it. The limit applies to
    // the length, not to each axis.
    ExpectVec3Near(M::StepToDesiredVector3(from, from + glm::vec3(3, 4, 0), 1.0f), {0.6f, 0.8f, 0.0f});
    ExpectVec3Near(M::StepToDesiredVector3(from, from + glm::vec3(3, 4, 0), 10.0f), {3.0f, 4.0f, 0.0f});
    ExpectVec3Near(M::StepToDesiredVector3(from, from + glm::vec3(0, 0, -2), 0.5f), {0.0f, 0.0f, -0.5f});
    // A way this short counts as arrived and gives exactly zero, which also avoids dividing by a
    // tiny length.
    EXPECT_EQ(M::StepToDesiredVector3(from, from + glm::vec3(0.000005f, 0, 0), 1.0f), glm::vec3(0.0f));
    EXPECT_EQ(M::StepToDesiredVector3(from, from, 1.0f), glm::vec3(0.0f));
    ExpectVec3Near(M::StepToDesiredVector3(from, from + glm::vec3(3, 4, 0), -1.0f), glm::vec3(0.0f));
}

TEST(PzMath, StepToDesiredColor)
{
    const glm::vec4 from(0.2f, 0.2f, 0.2f, 0.2f);
    const glm::vec4 to(0.7f, 0.7f, 0.7f, 0.7f); // four channels of 0.5: length 1
    // Half of the length of 1 is allowed, so each channel gets half of its 0.5.
    const glm::vec4 half = M::StepToDesiredColor(from, to, 0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(half[i], 0.25f, 1e-6f);
    // A limit beyond the whole length gives the full difference and does not overshoot.
    const glm::vec4 whole = M::StepToDesiredColor(from, to, 2.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(whole[i], 0.5f, 1e-6f);
    EXPECT_EQ(M::StepToDesiredColor(to, to, 1.0f), glm::vec4(0.0f));
    // Alpha alone counts as a difference.
    const glm::vec4 alpha = M::StepToDesiredColor({1, 1, 1, 0}, {1, 1, 1, 1}, 0.1f);
    EXPECT_NEAR(alpha.a, 0.1f, 1e-6f);
    EXPECT_EQ(alpha.r, 0.0f);
}

TEST(PzMath, Random01DrawsFromTheEngineSource)
{
    eng::Random::InitState(42);
    const float a = M::Random01();
    const float b = M::Random01();
    // Seeding again replays the sequence. Exact matches show that Random01 takes one value per
    // call and passes it on unchanged.
    eng::Random::InitState(42);
    EXPECT_EQ(eng::Random::Value(), a);
    EXPECT_EQ(eng::Random::Value(), b);
    // The seed is fixed, so these draws are the same in every run. Both ends of the range are
    // accepted, 1 included.
    for (int i = 0; i < 1000; ++i) {
        const float v = M::Random01();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

// Sets a way of 10 along x and a frame of 0.02 s, the basis of all the numbers worked out in the
// tests below.
class MoveHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        eng::Time::Reset();
        eng::Time::deltaTime = 0.02f; // speed = 10 x 5 = 50 units/s over the way of 10, travel time 0.2 s
    }
    // deltaTime is global, so a value left here would reach later tests.
    void TearDown() override { eng::Time::Reset(); }

    const glm::vec3 m_org{0.0f, 0.0f, 0.0f};
    const glm::vec3 m_dis{10.0f, 0.0f, 0.0f};
    // No expected position comes near -99, so a call that fails to write its output is noticed.
    glm::vec3 m_out{-99.0f};
};

TEST_F(MoveHandlerTest, NegativeTimerHoldsAtOrigin)
{
    // Moving in returns the share of the way covered, moving out the share still left, so waiting
    // at the origin is 0 here and 1 below.
    EXPECT_EQ(M::MoveHandler(true, m_org, m_dis, m_out, 1.0f, -0.1f), 0.0f);
    EXPECT_EQ(m_out, m_org);
    // Set back so that the second call has to write the origin itself.
    m_out = glm::vec3(-99.0f);
    EXPECT_EQ(M::MoveHandler(false, m_org, m_dis, m_out, 1.0f, -0.1f), 1.0f);
    EXPECT_EQ(m_out, m_org);
}

TEST_F(MoveHandlerTest, NearlyThereSnapsToDestination)
{
    const glm::vec3 close = m_org + glm::vec3(0.005f, 0.0f, 0.0f);
    for (bool in : {true, false}) {
        m_out = glm::vec3(-99.0f);
        // Moving out also gives 1 on this short way, not the -1 it gives on arrival.
        EXPECT_EQ(M::MoveHandler(in, m_org, close, m_out, 1.0f, 0.05f), 1.0f);
        EXPECT_EQ(m_out, close);
    }
}

TEST_F(MoveHandlerTest, MoveInTravelsThenWobblesAndSettles)
{
    struct Case {
        float timer, x, fraction;
    };
    // After the 0.2 s of travel: u = 2 - 3 (t - 0.2); offset 0.05 u sin((1 - u/2) 3.5 pi) of the way.
    const float wobble = 0.05f * std::sin(0.5f * M::PI * 3.5f) * 10.0f; // at u = 1
    // At u = 1 the sine is sin(1.75 pi) = -0.7071, so the wobble is about -0.354 and the object
    // stands at 9.646, short of its goal. At u = 2 the sine is zero and at u = 0 the amplitude is,
    // so the wobble joins both ends smoothly.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.1f, 5.0f, 0.5f},
        {0.2f, 10.0f, 1.0f},
        {0.2f + 1.0f / 3.0f, 10.0f + wobble, (10.0f + wobble) / 10.0f},
        {0.2f + 2.0f / 3.0f, 10.0f, 1.0f},
        {5.0f, 10.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const float f = M::MoveHandler(true, m_org, m_dis, m_out, 1.0f, c.timer);
        ExpectVec3Near(m_out, {c.x, 0.0f, 0.0f}, 1e-4f);
        EXPECT_NEAR(f, c.fraction, 1e-5f) << c.timer;
    }
    // Half the speed factor, twice the travel time.
    EXPECT_NEAR(M::MoveHandler(true, m_org, m_dis, m_out, 0.5f, 0.2f), 0.5f, 1e-5f);
}

TEST_F(MoveHandlerTest, MoveOutBacksAwayThenLeaves)
{
    struct Case {
        float timer, x, remaining;
    };
    // In the last row 50 x 0.15 x 0.5 = 3.75 is covered and 6.25 of the 10 is left. While backing
    // away the rest exceeds the whole way, hence 1.125.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f},
        {0.05f, -1.25f, 1.125f}, // 50 x 0.05 x -0.5: backing away
        {0.1f, 0.0f, 1.0f},
        {0.15f, 3.75f, 0.625f},
    };
    for (const Case& c : cases) {
        const float f = M::MoveHandler(false, m_org, m_dis, m_out, 1.0f, c.timer);
        ExpectVec3Near(m_out, {c.x, 0.0f, 0.0f}, 1e-4f);
        EXPECT_NEAR(f, c.remaining, 1e-5f) << c.timer;
    }
    // Passed the destination: snapped to it, -1.
    EXPECT_EQ(M::MoveHandler(false, m_org, m_dis, m_out, 1.0f, 0.3f), -1.0f);
    EXPECT_EQ(m_out, m_dis);
    // The speed factor counts twice: 25 x 0.3 x 1 x 0.5 = 3.75 of the 10.
    EXPECT_NEAR(M::MoveHandler(false, m_org, m_dis, m_out, 0.5f, 0.3f), 0.625f, 1e-5f);
}

TEST_F(MoveHandlerTest, MoveOutLandingExactlyOnTheDestinationHasArrived)
{
    // 50 x 0.2 x 1 = 10: exactly the destination, whose direction from there is undefined.
    const float f = M::MoveHandler(false, m_org, m_dis, m_out, 1.0f, 0.2f);
    EXPECT_EQ(m_out, m_dis);
    // Arrival is told by -1 and not by a remaining share of 0.
    EXPECT_EQ(f, -1.0f);
}

TEST_F(MoveHandlerTest, PausedFrameCompletesWithoutNaN)
{
    // A frame of no length must not reach a division as zero; both directions still have to start
    // and finish properly.
    eng::Time::deltaTime = 0.0f;
    EXPECT_EQ(M::MoveHandler(true, m_org, m_dis, m_out, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(m_out, m_org);
    EXPECT_NEAR(M::MoveHandler(true, m_org, m_dis, m_out, 1.0f, 1.0f), 1.0f, 1e-5f);
    ExpectVec3Near(m_out, m_dis);
    EXPECT_EQ(M::MoveHandler(false, m_org, m_dis, m_out, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(m_out, m_org);
    EXPECT_EQ(M::MoveHandler(false, m_org, m_dis, m_out, 1.0f, 0.3f), -1.0f);
    EXPECT_EQ(m_out, m_dis);
    // For ScaleHandler true runs from 1 down to 0.7 and false from 0.7 up to 1.
    EXPECT_EQ(M::ScaleHandler(true, 1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(M::ScaleHandler(true, 1.0f, 1.0f), 0.7f);
    EXPECT_FLOAT_EQ(M::ScaleHandler(false, 1.0f, 0.0f), 0.7f);
    EXPECT_FLOAT_EQ(M::ScaleHandler(false, 1.0f, 1.0f), 1.0f);
}

TEST(PzMath, ScaleHandler2Pop)
{
    const float amp = 0.2f;
    // A negative timer gives scale 0, not the resting scale of 1.
    EXPECT_EQ(M::ScaleHandler2(true, 1.0f, -0.1f, amp), 0.0f);
    // u = 1 at the start: sin(+-2.75 pi) = +-sin(0.75 pi).
    EXPECT_NEAR(M::ScaleHandler2(false, 1.0f, 0.0f, amp), 1.0f + amp * 0.70710678f, 1e-5f);
    EXPECT_NEAR(M::ScaleHandler2(true, 1.0f, 0.0f, amp), 1.0f - amp * 0.70710678f, 1e-5f);
    // u = 0.5 at 1/6 s: sin(4.125 pi) = sin(pi / 8).
    EXPECT_NEAR(M::ScaleHandler2(false, 1.0f, 1.0f / 6.0f, amp), 1.0f + 0.5f * amp * 0.38268343f, 1e-5f);
    // u falls as 1 - 3t and reaches 0 at a third of a second; from then on the scale is exactly 1
    // in both directions.
    for (bool zoomOut : {true, false}) {
        EXPECT_EQ(M::ScaleHandler2(zoomOut, 1.0f, 1.0f / 3.0f, amp), 1.0f);
        EXPECT_EQ(M::ScaleHandler2(zoomOut, 1.0f, 2.0f, amp), 1.0f);
    }
}

TEST(PzMath, ScaleHandlerRampsThenWobbles)
{
    eng::Time::Reset();
    eng::Time::deltaTime = 0.02f;
    const float rate = 0.14142126f / 0.02f;
    // The time needed to change the scale by 0.3, about 0.042 s. Half of it changes the scale by
    // 0.15, hence the 0.85 in both directions.
    const float ramp = 0.3f / rate;
    EXPECT_FLOAT_EQ(M::ScaleHandler(true, 1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(M::ScaleHandler(true, 1.0f, ramp * 0.5f), 0.85f);
    EXPECT_NEAR(M::ScaleHandler(true, 1.0f, ramp), 0.7f, 1e-5f);
    EXPECT_NEAR(M::ScaleHandler(true, 1.0f, std::nextafter(ramp, 1.0f)), 0.7f, 1e-5f); // continuous
    // One second after the ramp the wobble, which lasts two thirds of a second, is over.
    EXPECT_FLOAT_EQ(M::ScaleHandler(true, 1.0f, ramp + 1.0f), 0.7f);
    EXPECT_FLOAT_EQ(M::ScaleHandler(false, 1.0f, 0.0f), 0.7f);
    EXPECT_FLOAT_EQ(M::ScaleHandler(false, 1.0f, ramp * 0.5f), 0.85f);
    EXPECT_NEAR(M::ScaleHandler(false, 1.0f, std::nextafter(ramp, 1.0f)), 1.0f, 1e-5f);
    // u = 1 a third of a second into the wobble: 1 + 0.1 sin(2.75 pi).
    EXPECT_NEAR(M::ScaleHandler(false, 1.0f, ramp + 1.0f / 3.0f), 1.0f + 0.1f * 0.70710678f, 1e-5f);
    EXPECT_FLOAT_EQ(M::ScaleHandler(false, 1.0f, ramp + 1.0f), 1.0f);
    // This is a plain TEST without TearDown, so it cleans up by hand. The EXPECT checks do not
    // leave the function early, so this line is reached even after a failure.
    eng::Time::Reset();
}

TEST(PzMath, LineSegmentsIntersection)
{
    struct Case {
        glm::vec3 p1, p2, p3, p4;
        bool crosses;
        glm::vec3 at;
    };
    // In the first row y = x meets y = 2 - x at (1, 1). The last row overlaps from x = 1 to 2 and
    // still counts as no crossing, since no single point can be given.
    const Case cases[] = {
        // z takes no part and the crossing has z = 0.
        {{0, 0, 5}, {2, 2, 5}, {0, 2, -3}, {2, 0, 1}, true, {1, 1, 0}},
        {{0, 0, 0}, {4, 0, 0}, {1, -1, 0}, {1, 3, 0}, true, {1, 0, 0}},
        // Touching at an end point counts.
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, {1, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, {1, 0, 0}},
        // The lines cross, the segments do not.
        {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 1, 0}, false, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false, {0, 0, 0}},
        // Parallel and collinear.
        {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, false, {0, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starting at 7 shows that the output is written on a miss as well: it must come back as
        // zero.
        glm::vec3 at(7.0f, 7.0f, 7.0f);
        EXPECT_EQ(M::LineSegmentsIntersection(c.p1, c.p2, c.p3, c.p4, at), c.crosses);
        ExpectVec3Near(at, c.at);
    }
}

} // namespace
