/*
 * Drives the camera's poses and its shake by hand, mostly with fixed time steps and without
 * waiting for real time. The view tests set a desired pose, step towards it and read the yaw
 * folded around zero, so that turning through 0 shows as a smooth change. Other tests cover
 * picking and copying poses. The shake test first lets a frame run so the component stores its
 * configured strength and duration, then checks that shakes start from those values and return to
 * them.
 */
#include "LevelTestSupport.h"

#include "app/PzHelper.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "gameplay/level/TqCameraFollow.h"
#include "gameplay/level/TqCameraView.h"

#include <cmath>

namespace {

using leveltest::LevelFixture;

// Builds a rig whose camera child is the object that moves, so poses are local to the rig. Tests
// start from position (0, 2, -3), pitch 12 and yaw 10.
class CameraViewTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        eng::GameObject* rig = eng::GameObject::Create("CameraView");
        eng::GameObject* camera = eng::GameObject::Create("MainCamera", &rig->transform());
        camera->transform().SetLocalPosition(glm::vec3(0.0f, 2.0f, -3.0f));
        camera->transform().SetLocalEulerAngles(glm::vec3(12.0f, 10.0f, 0.0f));
        rig->SetActive(false); // as from a file: references are set before Awake
        m_view = rig->AddComponent<TqCameraView>();
        m_view->m_camera = &camera->transform();
        rig->SetActive(true);
        m_camera = &camera->transform();
    }
    static CameraView Pose(const char* name, glm::vec3 pos, glm::vec3 angle)
    {
        CameraView v;
        // The two editor switches are left at their defaults, which are off, so a pose made here
        // does nothing until a test sets one.
        v.Name = name;
        v.LocalPos = pos;
        v.LocalAngle = angle;
        return v;
    }
    // Yaw in (-180, 180].
    float Yaw() const { return Pz::PzHelper::GetNegativeAngle(m_camera->localEulerAngles().y); }

    TqCameraView* m_view = nullptr;
    eng::Transform* m_camera = nullptr;
};

TEST_F(CameraViewTest, AnglesFoldSoThatThreeFiftyAndTenAreTwentyDegreesApart)
{
    EXPECT_TRUE(eng::Approximately(m_view->m_orgView.LocalPos, glm::vec3(0.0f, 2.0f, -3.0f)));
    EXPECT_NEAR(m_view->m_orgView.LocalAngle.y, 10.0f, 1e-3f);
    EXPECT_TRUE(eng::Approximately(TqCameraView::GetNegativeAngle({350.0f, 180.0f, 181.0f}), {-10.0f, 180.0f, -179.0f}));
    EXPECT_TRUE(eng::Approximately(TqCameraView::GetPositiveAngle({-10.0f, 0.0f, 10.0f}), {350.0f, 0.0f, 10.0f}));

    m_view->SetDesiredView(Pose("Turn", {0.0f, 2.0f, -3.0f}, {12.0f, 350.0f, 0.0f}));
    // The camera has not moved yet. Raw angles 10 and 350 differ by 340, but folding turns 350
    // into -10, and 10 - (-10) = 20 lies inside the limit of 25.
    EXPECT_TRUE(m_view->IsRotateDone()) << "20 degrees apart, within 25";
    float last = Yaw();
    for (int frame = 0; frame < 120; ++frame) {
        m_view->StepTowardsView(1.0f / 60.0f);
        const float yaw = Yaw();
        // Going the long way would raise the yaw from 10 towards 180, so a yaw that never rises
        // proves the direction. The lower bound of -10.5 also allows at most half a degree of
        // overshoot.
        ASSERT_LE(yaw, last + 1e-3f) << "always turning the short way, through 0";
        ASSERT_GE(yaw, -10.5f) << frame;
        last = yaw;
    }
    EXPECT_NEAR(Yaw(), -10.0f, 0.05f);

    // The long way round would be 340 degrees; a pose 170 degrees off is not done.
    m_view->SetDesiredView(Pose("Back", {0.0f, 2.0f, -3.0f}, {12.0f, 160.0f, 0.0f}));
    // From -10 to 160 is 170 degrees, and the answer changes as soon as the pose is set, before a
    // step is taken.
    EXPECT_FALSE(m_view->IsRotateDone());
}

TEST_F(CameraViewTest, SetHomeViewJumpsAndSwingsInByFifteenToTwentyFiveDegrees)
{
    const CameraView home = Pose("Home", {0.0f, 1.9f, -3.4f}, {14.0f, 0.0f, 0.0f});
    // Forty seeds sample the random swing, so the bounds are tested over many draws and a failure
    // can be repeated.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        eng::Random::InitState(seed);
        m_view->SetHomeView(home);
        EXPECT_TRUE(eng::Approximately(m_camera->localPosition(), home.LocalPos));
        // The position is taken over at once, but the yaw starts 15 to 25 degrees below the home
        // yaw of 0 and is left for the steps to close.
        EXPECT_LE(Yaw(), -15.0f + 1e-3f);
        EXPECT_GE(Yaw(), -25.0f - 1e-3f);
        EXPECT_EQ(m_view->m_view, home);
        // A swing under 25 degrees already counts as done, so gameplay need not wait for the
        // camera to stop. A draw of -20 gives true at once.
        EXPECT_EQ(m_view->IsRotateDone(), std::abs(Yaw()) < 25.0f);
    }
    for (int frame = 0; frame < 180; ++frame)
        m_view->StepTowardsView(1.0f / 60.0f);
    EXPECT_NEAR(Yaw(), 0.0f, 0.05f);
    EXPECT_TRUE(m_view->IsRotateDone());
}

TEST_F(CameraViewTest, RandomViewPicksAnotherPoseAndNamedPosesBecomeCurrent)
{
    m_view->m_homeView = Pose("Home", {0, 1, -3}, {10, 0, 0});
    m_view->m_winView = Pose("Win", {0, 1, 3}, {10, 180, 0});
    m_view->m_loseView = Pose("Lose", {0, 2, -4}, {20, 0, 0});
    m_view->Win();
    EXPECT_EQ(m_view->m_view.Name, "Win");
    m_view->Lose();
    EXPECT_EQ(m_view->m_view.Name, "Lose");
    m_view->Home();
    EXPECT_EQ(m_view->m_view.Name, "Home");

    m_view->m_gameplays = {Pose("A", {0, 1, -3}, {10, 0, 0}), Pose("B", {1, 1, -3}, {10, -10, 0})};
    // Makes A current, so the first draw must give B. With two poses and the current one excluded,
    // the six draws have to alternate.
    m_view->SetDesiredView(m_view->m_gameplays[0]);
    for (int i = 0; i < 6; ++i) {
        const std::string before = m_view->m_view.Name;
        m_view->RandomView();
        EXPECT_NE(m_view->m_view.Name, before);
    }
    // With nothing else to pick it keeps the pose instead of drawing forever.
    m_view->m_gameplays = {m_view->m_view};
    m_view->RandomView();
    EXPECT_EQ(m_view->m_view, m_view->m_gameplays[0]);

    CameraView copy;
    copy.CopyFrom(m_view->m_winView);
    EXPECT_EQ(copy, m_view->m_winView);
    EXPECT_FALSE(copy.IsDefault());
    EXPECT_TRUE(CameraView().IsDefault());
}

TEST_F(CameraViewTest, EditorSwitchesCopyPosesToAndFromTheSceneCamera)
{
    CameraView v = Pose("Edit", {1, 2, 3}, {5, 6, 0});
    // The pose has no link to the rig, so it has to find the scene's camera on its own.
    v.ApplyValues(); // switch off: nothing happens
    EXPECT_TRUE(eng::Approximately(m_camera->localPosition(), {0.0f, 2.0f, -3.0f}));
    v.ShouldApplyValue = true;
    v.ApplyValues();
    // The switch works once: applying the values clears it, so a later call does not overwrite the
    // camera again.
    EXPECT_FALSE(v.ShouldApplyValue);
    EXPECT_TRUE(eng::Approximately(m_camera->localPosition(), {1.0f, 2.0f, 3.0f}));

    m_camera->SetLocalPosition({4, 5, 6});
    CameraView grabbed;
    grabbed.ShouldUpdateValue = true;
    grabbed.GetValues();
    EXPECT_FALSE(grabbed.ShouldUpdateValue);
    EXPECT_TRUE(eng::Approximately(grabbed.LocalPos, {4.0f, 5.0f, 6.0f}));
    // Only the position was changed before grabbing, so the yaw of 6 is the one applied from the
    // first pose.
    EXPECT_NEAR(grabbed.LocalAngle.y, 6.0f, 1e-3f);
}

TEST_F(LevelFixture, ShakeDecaysEndsAndARestartBeginsAtFullStrength)
{
    eng::GameObject* rig = eng::GameObject::Create("CameraRig");
    eng::GameObject* target = eng::GameObject::Create("Marker");
    target->transform().SetPosition({2.0f, 0.0f, 5.0f});
    auto* follow = rig->AddComponent<TqCameraFollow>();
    follow->m_target = &target->transform();
    follow->m_offset = {0.0f, 0.0f, 1.0f};
    follow->strength = {0.2f, 0.2f, 0.1f};
    follow->shakeTime = 0.5f;
    eng::Engine::RunFrames(1); // the first frame takes the defaults
    // The offset is subtracted from the target: z 5 - 1 = 4, with x and y unchanged.
    EXPECT_TRUE(eng::Approximately(rig->transform().position(), {2.0f, 0.0f, 4.0f}));
    EXPECT_TRUE(eng::Approximately(follow->strengthDefault, {0.2f, 0.2f, 0.1f}));

    follow->SmallShake();
    EXPECT_TRUE(follow->isShaking);
    // A small shake uses a quarter of both defaults: 0.2 becomes 0.05, 0.1 becomes 0.025, and 0.5
    // s becomes 0.125 s.
    EXPECT_TRUE(eng::Approximately(follow->strength, {0.05f, 0.05f, 0.025f}));
    EXPECT_FLOAT_EQ(follow->shakeTime, 0.125f);
    follow->StepShake(1.0f / 60.0f);
    // Only 1/60 s of the small shake's 0.125 s has passed. The restart must go back to the stored
    // defaults, since scaling the current values would leave every later shake weaker.
    follow->Shake(); // within the small one's time
    EXPECT_TRUE(eng::Approximately(follow->strength, {0.2f, 0.2f, 0.1f}));
    EXPECT_FLOAT_EQ(follow->shakeTime, 0.5f);

    const glm::vec3 o = follow->StepShake(0.1f);
    EXPECT_LE(std::abs(o.x), 0.2f);
    EXPECT_LE(std::abs(o.z), 0.1f);
    // Strength follows the time left: after 0.1 s of 0.5 s, 0.4 / 0.5 = 0.8 of it remains.
    EXPECT_TRUE(eng::Approximately(follow->strength, glm::vec3(0.2f, 0.2f, 0.1f) * 0.8f));
    for (int i = 0; i < 5; ++i)
        follow->StepShake(0.1f);
    // Six steps of 0.1 s have passed the 0.5 s duration, so this one yields no offset. Ending also
    // restores strength and time for the next shake.
    EXPECT_TRUE(eng::Approximately(follow->StepShake(0.1f), glm::vec3(0.0f)));
    EXPECT_FALSE(follow->isShaking);
    EXPECT_TRUE(eng::Approximately(follow->strength, {0.2f, 0.2f, 0.1f}));
    EXPECT_FLOAT_EQ(follow->shakeTime, 0.5f);

    // Without a target the rig stays where it is.
    follow->m_target = nullptr;
    rig->transform().SetPosition({9.0f, 9.0f, 9.0f});
    eng::Engine::RunFrames(2);
    EXPECT_TRUE(eng::Approximately(rig->transform().position(), {9.0f, 9.0f, 9.0f}));
}

} // namespace
