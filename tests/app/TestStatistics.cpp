/*
 * Checks the weighted draw of StatFunc in its four modes, the free function StatPickWeighted and
 * the clamped arithmetic of EntityStat. The StatFunc cases share a fixture that swaps the clock
 * for a number the test moves by hand and seeds the random generator, so time-dependent weights
 * and draws repeat from run to run. A typical case builds a small result list, moves time or draws
 * a few times, then compares GetWeight with a value worked out by hand; others draw many times and
 * look at which payload ids come back.
 */
#include "app/EntityStat.h"
#include "app/PzStatFunc.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Pz::STAT_FUNC;
using Pz::STAT_TYPE;
using Pz::StatFunc;
using Pz::StatResult;

// A tick is 100 ns. The time windows of the results count in tenths of a second, so one window
// unit is 1,000,000 ticks.
constexpr int64_t TICKS_PER_SECOND = 10'000'000;

// A hand-driven clock for the draw timestamps.
class StatFuncTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Starts well above zero so that a test can step back: after Advance(-200.0) the time is
        // still positive. Being static, the value would otherwise carry over from the test before.
        s_now = 1'000 * TICKS_PER_SECOND;
        // The lambda captures nothing and reads s_now at each call, so a later Advance shows
        // without setting the source again.
        Pz::StatClock::SetSource([] { return s_now; });
        eng::Random::InitState(1234);
    }
    // Drops the lambda so that the hand-driven clock does not outlive the test.
    void TearDown() override { Pz::StatClock::SetSource({}); }

    // The cast cuts off fractions of a tick. Negative seconds move the clock back.
    static void Advance(double seconds) { s_now += static_cast<int64_t>(seconds * TICKS_PER_SECOND); }

    // Weights run from w to wEnd. minTime and maxTime are in tenths of a second, minTest and
    // maxTest in draws.
    static StatResult<int> Result(int id, float w, float wEnd, float minTime = 0, float maxTime = 0, int minTest = 0,
                                  int maxTest = 0)
    {
        StatResult<int> r;
        r.Set(id, w, wEnd, minTime, maxTime, minTest, maxTest);
        return r;
    }

    // How often each payload id in [0, n) comes up in `draws` draws.
    static std::vector<int> Histogram(StatFunc<int>& f, int n, int draws)
    {
        // One slot for each id. at() throws on an id outside [0, n), which fails the test instead
        // of writing past the vector.
        std::vector<int> counts(static_cast<size_t>(n), 0);
        for (int i = 0; i < draws; ++i) {
            const StatResult<int>* r = f.TestStat();
            // ASSERT_NE would not compile in a function that returns a value, hence the soft check
            // followed by the if.
            EXPECT_NE(r, nullptr);
            if (r)
                ++counts.at(static_cast<size_t>(r->m_value));
        }
        return counts;
    }

    static inline int64_t s_now = 0;
};

TEST_F(StatFuncTest, ResultDefaultsAndSet)
{
    StatResult<int> r;
    EXPECT_EQ(r.m_fWeight, 1.0f);
    EXPECT_EQ(r.m_fWeightEnd, 1.0f);
    EXPECT_FALSE(r.m_bInvalidResult);
    // Raised before Set; with the default false, a Set that cleared the flag would go unnoticed.
    r.m_bInvalidResult = true;
    r.Set(7, 0.5f, 2.0f, 1.0f, 3.0f, 4, 9);
    EXPECT_EQ(r.m_value, 7);
    EXPECT_EQ(r.m_fWeight, 0.5f);
    EXPECT_EQ(r.m_fWeightEnd, 2.0f);
    EXPECT_EQ(r.m_fMinTime, 1.0f);
    EXPECT_EQ(r.m_fMaxTime, 3.0f);
    EXPECT_EQ(r.m_nMinTest, 4);
    EXPECT_EQ(r.m_nMaxTest, 9);
    EXPECT_TRUE(r.m_bInvalidResult); // Set leaves it alone
}

TEST_F(StatFuncTest, EmptyListsAndIndexing)
{
    StatFunc<int> f;
    // Null is the answer for an empty list. A list with entries but no usable weight still returns
    // its last entry.
    EXPECT_EQ(f.TestStat(), nullptr);
    f.AddResult(Result(0, 1, 1));
    f.AddResult(Result(1, 1, 1));
    EXPECT_EQ(f.GetResultCount(), 2);
    ASSERT_NE(f.GetResult(1), nullptr);
    EXPECT_EQ(f.GetResult(1)->m_value, 1);
    EXPECT_EQ(f.GetResult(2), nullptr);
    EXPECT_EQ(f.GetResult(-1), nullptr);
    f.Clear();
    EXPECT_EQ(f.GetResultCount(), 0);
    EXPECT_EQ(f.TestStat(), nullptr);
}

TEST_F(StatFuncTest, NormalDrawNeverPicksAZeroWeightAndFollowsTheWeights)
{
    StatFunc<int> f;
    f.AddResult(Result(0, 1, 1));
    // The zero weight sits between two positive ones, so a slip at either boundary of the walk
    // would show up as a count for id 1.
    f.AddResult(Result(1, 0, 0));
    f.AddResult(Result(2, 3, 3));
    const std::vector<int> counts = Histogram(f, 3, 4000);
    EXPECT_EQ(counts[1], 0);
    // The weights sum to 4, so id 0 expects 1/4 of 4000 draws. The standard deviation is about 27,
    // which puts the tolerance of 120 beyond four of them.
    EXPECT_NEAR(counts[0], 1000, 120);
    EXPECT_NEAR(counts[2], 3000, 120);
}

TEST_F(StatFuncTest, InvalidResultsTakeNoPart)
{
    for (STAT_TYPE type : {STAT_TYPE::STAT_NORMAL, STAT_TYPE::STAT_TIME, STAT_TYPE::STAT_TEST, STAT_TYPE::STAT_COMBO}) {
        StatFunc<int> f;
        f.SetType(type);
        // With its weight of 5 against 1 this result would take about 167 of the 200 draws if the
        // flag were ignored.
        StatResult<int> skipped = Result(0, 5, 5);
        skipped.m_bInvalidResult = true;
        f.AddResult(skipped);
        f.AddResult(Result(1, 1, 1));
        EXPECT_EQ(f.GetWeight(0), 0.0f);
        const std::vector<int> counts = Histogram(f, 2, 200);
        EXPECT_EQ(counts[0], 0) << static_cast<int>(type);
    }
}

TEST_F(StatFuncTest, NoPositiveWeightReturnsTheLastResult)
{
    for (STAT_TYPE type : {STAT_TYPE::STAT_NORMAL, STAT_TYPE::STAT_COMBO}) {
        StatFunc<int> f;
        f.SetType(type);
        for (int id = 0; id < 3; ++id) {
            StatResult<int> r = Result(id, 1, 1);
            r.m_bInvalidResult = true;
            f.AddResult(r);
        }
        const StatResult<int>* r = f.TestStat();
        ASSERT_NE(r, nullptr);
        // With nothing to choose from, the draw falls back to the last entry, even though that
        // entry is itself flagged invalid.
        EXPECT_EQ(r->m_value, 2);
    }
    StatFunc<int> zeros;
    // Plain zero weights, without the flag, lead to the same fallback.
    zeros.AddResult(Result(0, 0, 0));
    zeros.AddResult(Result(1, 0, 0));
    ASSERT_NE(zeros.TestStat(), nullptr);
    EXPECT_EQ(zeros.TestStat()->m_value, 1);
}

TEST_F(StatFuncTest, TimeWeightMovesOverTheWindowWithEachFunction)
{
    // Weight 0 -> 1 over 0..100 units (10 s); one second is 10 units, t = 0.1.
    struct Case {
        STAT_FUNC func;
        float expected;
    };
    // As the weight runs from 0 to 1, GetWeight returns the interpolation factor itself, and the
    // expected values are the bare function at t = 0.1.
    const Case cases[] = {
        {STAT_FUNC::FUNC_LINEAR, 0.1f},
        {STAT_FUNC::FUNC_SMOOTH, 0.028f},            // 3 t^2 - 2 t^3
        {STAT_FUNC::FUNC_INV_COS, 0.01231166f},      // 1 - cos(0.05 pi)
        {STAT_FUNC::FUNC_SIN, 0.15643447f},          // sin(0.05 pi)
        {static_cast<STAT_FUNC>(9), 0.0f},           // unknown: unchanged
    };
    for (const Case& c : cases) {
        StatFunc<int> f;
        f.SetType(STAT_TYPE::STAT_TIME);
        f.SetTimeInterpolationFunction(c.func);
        f.AddResult(Result(0, 0.0f, 1.0f, 0.0f, 100.0f));
        // The clock runs on from case to case, but a result counts from the moment it was added,
        // so each is 1 s old here.
        Advance(1.0);
        EXPECT_NEAR(f.GetWeight(0), c.expected, 1e-6f) << static_cast<int>(c.func);
    }
}

TEST_F(StatFuncTest, TimeWeightWindowEdgesAndClockGoingBack)
{
    StatFunc<int> f;
    f.SetType(STAT_TYPE::STAT_TIME);
    f.AddResult(Result(0, 2.0f, 4.0f, 10.0f, 30.0f)); // moves between 1 s and 3 s
    // At 5 units the window, which opens at 10, has not started.
    Advance(0.5);
    EXPECT_FLOAT_EQ(f.GetWeight(0), 2.0f);
    Advance(1.5); // 2 s: half way
    // 20 units is (20 - 10) / (30 - 10) = 0.5 of the window, so the weight is 2 + 0.5 * (4 - 2) =
    // 3.
    EXPECT_FLOAT_EQ(f.GetWeight(0), 3.0f);
    Advance(1.0);
    EXPECT_FLOAT_EQ(f.GetWeight(0), 4.0f);
    Advance(100.0);
    EXPECT_FLOAT_EQ(f.GetWeight(0), 4.0f);
    Advance(-200.0); // a timestamp in the future keeps the start weight
    EXPECT_FLOAT_EQ(f.GetWeight(0), 2.0f);
}

TEST_F(StatFuncTest, DrawingAResultRestartsItsTime)
{
    StatFunc<int> f;
    f.SetType(STAT_TYPE::STAT_TIME);
    f.AddResult(Result(0, 0.0f, 1.0f, 0.0f, 100.0f));
    f.AddResult(Result(1, 0.0f, 1.0f, 0.0f, 100.0f));
    // 200 units lie past the window end of 100, so both results weigh 1 before the first draw.
    Advance(20.0);
    ASSERT_NE(f.TestStat(), nullptr);
    // One of the two was drawn now (weight back to 0), the other still has its full weight.
    EXPECT_FLOAT_EQ(f.GetWeight(0) + f.GetWeight(1), 1.0f);
    // The clock has not moved since the draw, so a weight of exactly 0 marks the result that was
    // drawn.
    const int drawn = f.GetWeight(0) == 0.0f ? 0 : 1;
    // The only positive weight left is the other one.
    EXPECT_EQ(f.TestStat()->m_value, 1 - drawn);
}

TEST_F(StatFuncTest, DrawWeightFollowsTheDrawsSinceLastPicked)
{
    // Result 0 grows from 0 to 1 over 2..10 draws; result 1 always weighs 1.
    for (STAT_TYPE type : {STAT_TYPE::STAT_TEST, STAT_TYPE::STAT_COMBO}) {
        StatFunc<int> f;
        f.SetType(type);
        // The clock stands still and the time window opens at 1e9 units, so in STAT_COMBO the time
        // side stays at the start weight and the draw count decides.
        f.AddResult(Result(0, 0.0f, 1.0f, 1e9f, 1e9f, 2, 10));
        f.AddResult(Result(1, 1.0f, 1.0f, 1e9f, 1e9f));
        int sinceDrawn = 0;
        bool sawMiddle = false;
        for (int i = 0; i < 300; ++i) {
            // A model of the ramp: after 6 draws without result 0 it gives (6 - 2) / 8 = 0.5. The
            // weight is compared before the draw, because the draw changes the count.
            const float expected = sinceDrawn >= 10 ? 1.0f : sinceDrawn >= 2 ? (sinceDrawn - 2) / 8.0f : 0.0f;
            ASSERT_FLOAT_EQ(f.GetWeight(0), expected) << "draw " << i;
            sawMiddle = sawMiddle || (expected > 0.0f && expected < 1.0f);
            sinceDrawn = f.TestStat()->m_value == 0 ? 0 : sinceDrawn + 1;
        }
        // Guards against a run in which result 0 never got onto the ramp and just the flat ends
        // were compared.
        EXPECT_TRUE(sawMiddle);
    }
}

TEST_F(StatFuncTest, DrawWeightKeepsTheStrongerSideOfTheTimeWeight)
{
    StatFunc<int> f;
    f.SetType(STAT_TYPE::STAT_COMBO);
    // Rising: time says 0.5 after 5 s, draws say 0.25 after 3 draws: the larger wins.
    f.AddResult(Result(0, 0.0f, 1.0f, 0.0f, 100.0f, 1, 9));
    // Falling: time says 0.5, draws say 0.75: the smaller wins.
    f.AddResult(Result(1, 1.0f, 0.0f, 0.0f, 100.0f, 1, 9));
    StatResult<int> never = Result(2, 1.0f, 1.0f);
    f.AddResult(never);
    f.GetResult(2)->m_bInvalidResult = true;
    // Keep both from being drawn: give the drawing to a fourth, heavy result.
    f.AddResult(Result(3, 1e30f, 1e30f));
    // A weight of 1 is lost in rounding beside 1e30, so result 3 takes the draws while the other
    // counters rise to 3: (3 - 1) / (9 - 1) = 0.25.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(f.TestStat()->m_value, 3);
    Advance(5.0);
    EXPECT_FLOAT_EQ(f.GetWeight(0), 0.5f);
    EXPECT_FLOAT_EQ(f.GetWeight(1), 0.5f);
    // The clock now stands 1 s after the start: max(0.1, 0.25) = 0.25 for the rising result,
    // min(0.9, 0.75) = 0.75 for the falling one.
    Advance(-4.0); // 1 s: time says 0.1 and 0.9
    EXPECT_FLOAT_EQ(f.GetWeight(0), 0.25f);
    EXPECT_FLOAT_EQ(f.GetWeight(1), 0.75f);
    // Past the draw window the end weight holds, whatever the time says.
    for (int i = 0; i < 6; ++i)
        f.TestStat();
    // Three draws and six more make 9, the end of the draw window.
    EXPECT_FLOAT_EQ(f.GetWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(f.GetWeight(1), 0.0f);
}

TEST_F(StatFuncTest, SameSeedSameDraws)
{
    // Seeds inside the lambda, so that each run starts from its own state, whatever was drawn
    // before.
    auto run = [](uint64_t seed) {
        eng::Random::InitState(seed);
        StatFunc<int> f;
        for (int id = 0; id < 4; ++id)
            f.AddResult(Result(id, 1.0f + id, 1.0f + id));
        std::vector<int> seq;
        for (int i = 0; i < 50; ++i)
            seq.push_back(f.TestStat()->m_value);
        return seq;
    };
    EXPECT_EQ(run(99), run(99));
    EXPECT_NE(run(99), run(100));
}

TEST(StatPickWeighted, WalkAndRounding)
{
    const std::array<float, 3> w = {1.0f, 0.0f, 1.0f};
    EXPECT_EQ(Pz::StatPickWeighted(w.data(), w.size(), 0.0f), 0);
    // 0.5 of the sum 2 is 1.0, exactly the edge of the first weight, which still belongs to it.
    // 0.51 gives 1.02, steps over the zero weight and lands on index 2.
    EXPECT_EQ(Pz::StatPickWeighted(w.data(), w.size(), 0.5f), 0);
    EXPECT_EQ(Pz::StatPickWeighted(w.data(), w.size(), 0.51f), 2);
    EXPECT_EQ(Pz::StatPickWeighted(w.data(), w.size(), 1.0f), 2);

    // Subtracting the weights one by one from their float sum can leave r a hair above 0;
    // the draw then still lands on the last positive weight, not on the zero after it.
    const std::array<float, 4> odd = {0.1f, 0.1f, 0.1f, 0.0f};
    // Repeats the walk by hand in float; the factor 1.0f is the draw value passed to
    // StatPickWeighted below.
    float r = (odd[0] + odd[1] + odd[2]) * 1.0f;
    r = r - odd[0] - odd[1] - odd[2];
    EXPECT_GT(r, 0.0f) << "the case no longer shows the rounding";
    EXPECT_EQ(Pz::StatPickWeighted(odd.data(), odd.size(), 1.0f), 2);

    // Negative weights count as 0 instead of skewing the draw to the end of the list.
    const std::array<float, 3> negative = {-5.0f, 1.0f, 1.0f};
    // The weights count as 0, 1, 1 with sum 2: 0.25 gives 0.5, inside index 1, and 0.75 gives 1.5,
    // inside index 2.
    EXPECT_EQ(Pz::StatPickWeighted(negative.data(), negative.size(), 0.25f), 1);
    EXPECT_EQ(Pz::StatPickWeighted(negative.data(), negative.size(), 0.75f), 2);

    const std::array<float, 2> none = {0.0f, -1.0f};
    // No positive weight gives -1 here, whereas StatFunc::TestStat answers the same situation with
    // the last entry.
    EXPECT_EQ(Pz::StatPickWeighted(none.data(), none.size(), 0.5f), -1);
}

TEST(EntityStat, ClampedArithmetic)
{
    // The arguments are minimum, maximum and current value.
    EntityStat s(0.0f, 10.0f, 8.0f);
    s.Add(5.0f);
    EXPECT_EQ(s.m_fCurrValue, 10.0f);
    EXPECT_TRUE(s.IsReachMax());
    // 10 - 25 = -15 is raised to the minimum 0.
    s.Minus(25.0f);
    EXPECT_EQ(s.m_fCurrValue, 0.0f);
    EXPECT_TRUE(s.IsReachMin());
    EXPECT_FALSE(s.IsReachMax());

    EntityStat atFive(5.0f, 10.0f, 5.0f);
    EXPECT_FALSE(atFive.IsReachMin()); // a positive minimum is not empty

    EntityStat crossed(5.0f, 2.0f, 3.0f);
    crossed.Clamp();
    EXPECT_EQ(crossed.m_fCurrValue, 5.0f); // the minimum wins

    EntityStat over(0.0f, 4.0f, 9.0f);
    over.Clamp();
    EXPECT_EQ(over.m_fCurrValue, 4.0f);
}

TEST(EntityStat, InitResetFloorAndSum)
{
    EntityStat s;
    EXPECT_EQ(s.m_fMinValue, 0.0f);
    EXPECT_EQ(s.m_fMaxValue, 0.0f);
    EXPECT_EQ(s.m_fCurrValue, 0.0f);
    s.Init(-1.5f, 9.75f, 3.2f);
    s.Reset(0.5f);
    // Reset takes a share of the maximum alone, 0.5 * 9.75 = 4.875; a share of the span from -1.5
    // would give 4.125.
    EXPECT_FLOAT_EQ(s.m_fCurrValue, 4.875f);
    s.FloorValue();
    // Rounds down, not towards zero: -1.5 becomes -2.
    EXPECT_EQ(s.m_fMinValue, -2.0f);
    EXPECT_EQ(s.m_fMaxValue, 9.0f);
    EXPECT_EQ(s.m_fCurrValue, 4.0f);

    const EntityStat sum = EntityStat(1, 2, 3) + EntityStat(10, 20, 30);
    EXPECT_EQ(sum.m_fMinValue, 11.0f);
    EXPECT_EQ(sum.m_fMaxValue, 22.0f);
    EXPECT_EQ(sum.m_fCurrValue, 33.0f);
}

TEST(EntityStat, RandomValueSpansTheRange)
{
    eng::Random::InitState(7);
    const EntityStat s(2.0f, 6.0f, 0.0f);
    const float first = s.RandomValue();
    eng::Random::InitState(7);
    // Replaying the seed yields the same generator value, which shows that RandomValue uses one
    // Value() as minimum + (maximum - minimum) * value.
    EXPECT_FLOAT_EQ(first, 2.0f + 4.0f * eng::Random::Value());
    for (int i = 0; i < 1000; ++i) {
        const float v = s.RandomValue();
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 6.0f);
    }
}

} // namespace
