/*
 * Steps TimeManager through fixed 1/60 s frames and compares the global time scale with curves
 * worked out by hand. DoSlowmotion(false) starts a gradual fall, flagged by m_isSlowMotion;
 * DoSlowmotion(true) drops to the floor at once and starts the climb back to 1, flagged by
 * m_isStop. The scale is global, so the fixture resets engine and manager on both sides of a test.
 */
#include "data/TimeManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        TimeManager::ResetStatics();
        m_tm = TimeManager::Instance();
        ASSERT_NE(m_tm, nullptr);
        eng::Engine::RunFrames(1, FRAME); // past Start, at normal speed
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        TimeManager::ResetStatics();
    }
    static float Scale() { return eng::Time::timeScale; }
    static void Frame() { eng::Engine::RunFrames(1, FRAME); }

    TimeManager* m_tm = nullptr;
};

TEST_F(TimeManagerTest, IsOnePersistentManagerAtNormalSpeed)
{
    EXPECT_EQ(m_tm->gameObject().name(), "TimeManager(Singleton)");
    EXPECT_EQ(TimeManager::Instance(), m_tm);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(m_tm->m_isStop || m_tm->m_isSlowMotion);
}

TEST_F(TimeManagerTest, SlowingDownFallsAtThreeAndAHalfPerRealSecondToTheFloor)
{
    m_tm->DoSlowmotion(false);
    EXPECT_FLOAT_EQ(Scale(), 1.0f); // eases in, frame by frame
    int frames = 0;
    for (int k = 1; k <= 30; ++k) {
        Frame();
        // Each frame takes off 3.5 / 60 = 0.0583, so 13 frames reach 0.242 and the 14th is stopped
        // by the floor of 0.2.
        const float expected = std::max(0.2f, 1.0f - 3.5f * FRAME * static_cast<float>(k));
        ASSERT_NEAR(Scale(), expected, 1e-5f) << "frame " << k;
        if (frames == 0 && Scale() <= 0.2f)
            frames = k;
    }
    // 0.8 / 3.5 = 0.229 s of real time.
    EXPECT_EQ(frames, 14);
    EXPECT_TRUE(m_tm->m_isSlowMotion);
}

TEST_F(TimeManagerTest, ResetDropsToTheFloorAndRecoversOverSixtyFourHundredths)
{
    m_tm->DoSlowmotion(true);
    EXPECT_FLOAT_EQ(Scale(), 0.2f);
    EXPECT_TRUE(m_tm->m_isStop);
    EXPECT_FALSE(m_tm->m_isSlowMotion);
    int frames = 0;
    // The cap of 200 frames keeps a recovery that does not end from hanging the test.
    while (m_tm->m_isStop && frames < 200) {
        Frame();
        ++frames;
        // The last frame is left out because the scale is set to 1 there instead of following the
        // line.
        if (m_tm->m_isStop) {
            ASSERT_NEAR(Scale(), 0.2f + static_cast<float>(frames) * FRAME / 0.8f, 1e-5f) << "frame " << frames;
        }
    }
    // (1 - 0.2) x 0.8 s = 0.64 s = 38.4 frames.
    EXPECT_EQ(frames, 39);
    EXPECT_EQ(Scale(), 1.0f); // exactly
    Frame();
    EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(TimeManagerTest, StopEndsSlowMotionAtOnce)
{
    m_tm->DoSlowmotion(false);
    // Five frames bring the scale to about 0.71, well above the floor, so the stop comes in the
    // middle of the fall.
    for (int k = 0; k < 5; ++k)
        Frame();
    ASSERT_LT(Scale(), 1.0f);
    m_tm->SetStop();
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(m_tm->m_isSlowMotion);
    Frame();
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(m_tm->m_isStop);

    eng::Time::timeScale = 0.5f;
    TimeManager::ResetTime();
    EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(TimeManagerTest, RecoveryWithoutALengthEndsInTheNextFrame)
{
    // NaN is listed because it fails every ordinary comparison, so a plain test for length <= 0
    // would let it through.
    for (float length : {0.0f, -1.0f, std::nanf("")}) {
        m_tm->slowdownLength = length;
        m_tm->DoSlowmotion(true);
        Frame();
        EXPECT_EQ(Scale(), 1.0f) << length;
        EXPECT_FALSE(m_tm->m_isStop);
    }
}

TEST_F(TimeManagerTest, FloorOutsideZeroToOneIsClamped)
{
    m_tm->slowdownFactor = 1.5f;
    m_tm->DoSlowmotion(true);
    EXPECT_EQ(Scale(), 1.0f);
    m_tm->slowdownFactor = -0.5f;
    m_tm->DoSlowmotion(false);
    // Falling from 1 to 0 takes 18 frames at this rate, so 30 are enough.
    for (int k = 0; k < 30; ++k)
        Frame();
    EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(TimeManagerTest, DurationTimerCountsScaledTime)
{
    // The frame run in SetUp may already have been counted, so only the difference is compared.
    const float before = m_tm->m_durationTimer;
    m_tm->DoSlowmotion(true); // 0.2 for the next frame
    Frame();
    EXPECT_NEAR(m_tm->m_durationTimer - before, 0.2f * FRAME, 1e-6f);
}

} // namespace
