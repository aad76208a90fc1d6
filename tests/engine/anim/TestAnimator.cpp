// Animator: states, normalised time, speed, cross-fades, exits, blends, overrides.
#include "AnimTestSupport.h"

#include "engine/anim/AnimatedProperties.h"
#include "engine/anim/Animator.h"
#include "engine/core/MathUtil.h"

using namespace eng;
using animtest::ExpectNear;

namespace {

// Clips on the rig's "Hips": "walk" slides x 0 -> 1 in 1 s (looping); "kick" slides
// z 0 -> 2 in 1 s (once); "pose" holds (0, 5, 0) for 2 s; "win" holds (3, 0, 0).
class AnimatorTest : public animtest::AnimTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the rig that the animator is attached to.
        AnimTest::SetUp();
        m_ctrl = std::make_shared<AnimatorController>();
        // The order of the states matters: the first one added is the default, and the clip
        // overrides are listed in this order.
        m_ctrl->AddState("IDLE", Slide("walk", "Hips", {0, 0, 0}, {1, 0, 0}, 1.0f, true));
        m_ctrl->AddState("KICK", Slide("kick", "Hips", {0, 0, 0}, {0, 0, 2}, 1.0f, false));
        m_ctrl->AddState("POSE", Slide("pose", "Hips", {0, 5, 0}, {0, 5, 0}, 2.0f, true));
        m_ctrl->AddState("WIN", Slide("win", "Hips", {3, 0, 0}, {3, 0, 0}, 1.0f, true));
        // The animator sits on "Char", and clip paths are relative to it, which is why they start
        // at "Hips".
        m_animator = m_root->AddComponent<Animator>();
        m_animator->SetController(m_ctrl);
    }
    // Layer 0 is the one these tests run on. During a cross-fade this is the state being left, and
    // the target is found through GetNextAnimatorStateInfo.
    AnimatorStateInfo Current() const { return m_animator->GetCurrentAnimatorStateInfo(0); }

    std::shared_ptr<AnimatorController> m_ctrl;
    Animator* m_animator = nullptr;
};

TEST_F(AnimatorTest, NormalisedTimeCountsWholeLoopsAndNonLoopingStatesHoldTheirEnd)
{
    EXPECT_TRUE(Current().IsName("IDLE")); // the default state is the first
    EXPECT_TRUE(Current().IsName("Base Layer.IDLE"));
    EXPECT_FALSE(Current().IsName("IDLE2"));
    // Three steps of 0.5 s on a 1 s clip give 1.5: the whole part counts finished loops and the
    // fraction is the position in the current one.
    for (int i = 0; i < 3; ++i)
        m_animator->Advance(0.5f);
    EXPECT_NEAR(Current().normalizedTime, 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Current().length, 1.0f);
    EXPECT_TRUE(Current().loop);
    ExpectNear(Hips(), {0.5f, 0, 0}); // half way through the second loop

    ASSERT_TRUE(m_animator->Play("KICK"));
    EXPECT_TRUE(Current().IsName("KICK")); // requests show at once
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
    m_animator->Advance(1.5f);
    EXPECT_NEAR(Current().normalizedTime, 1.5f, 1e-5f); // keeps counting past the end
    ExpectNear(Hips(), {0, 0, 2}); // holding the last frame
}

struct SpeedCase {
    float animatorSpeed;
    float stateSpeed;
    float expectedTime; // normalised, after 0.5 s
};

TEST_F(AnimatorTest, AnimatorAndStateSpeedsMultiply)
{
    // The expected time is animator speed × state speed × 0.5 s over the 1 s clip: 1.35 × 1 × 0.5
    // = 0.675, and 2 × 0.5 × 0.5 = 0.5. A speed of 0 stands still.
    const SpeedCase cases[] = {{1, 1, 0.5f}, {2, 1, 1.0f}, {1.35f, 1, 0.675f}, {2, 0.5f, 0.5f}, {0, 1, 0.0f}};
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.animatorSpeed);
        m_ctrl->m_states[0].speed = c.stateSpeed;
        m_animator->SetController(m_ctrl); // back to the default state at time 0
        m_animator->SetSpeed(c.animatorSpeed);
        m_animator->Advance(0.25f);
        m_animator->Advance(0.25f);
        EXPECT_NEAR(Current().normalizedTime, c.expectedTime, 1e-5f);
        // The info reports the state's own speed, not the product with the animator's speed.
        EXPECT_FLOAT_EQ(Current().speed, c.stateSpeed);
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsOverAFractionOfTheTargetLength)
{
    // Gives IDLE a head start, so that it stands at 0.5 s when the fade below is half way through.
    m_animator->Advance(0.25f);
    ASSERT_TRUE(m_animator->CrossFade("POSE", 0.25f)); // POSE lasts 2 s: the fade lasts 0.5 s
    EXPECT_TRUE(m_animator->IsInTransition(0));
    EXPECT_TRUE(Current().IsName("IDLE"));
    EXPECT_TRUE(m_animator->GetNextAnimatorStateInfo(0).IsName("POSE"));

    m_animator->Advance(0.25f); // half way: IDLE at 0.5 s (x 0.5) and POSE (y 5) half each
    ExpectNear(Hips(), {0.25f, 2.5f, 0});
    EXPECT_TRUE(m_animator->IsInTransition(0));

    m_animator->Advance(0.25f);
    EXPECT_FALSE(m_animator->IsInTransition(0));
    EXPECT_TRUE(Current().IsName("POSE"));
    // POSE ran through the 0.5 s of the fade, which is 0.25 of its 2 s.
    EXPECT_NEAR(Current().normalizedTime, 0.25f, 1e-5f); // the target ran during the fade
    EXPECT_TRUE(m_animator->GetNextAnimatorStateInfo(0).name.empty());
    ExpectNear(Hips(), {0, 5, 0});
}

TEST_F(AnimatorTest, CrossFadeInFixedTimeAndInstantCrossFade)
{
    // Here the duration is in seconds and does not depend on the target's length: 0.2 s, where
    // CrossFade would take 0.2 × 2 s = 0.4 s.
    ASSERT_TRUE(m_animator->CrossFadeInFixedTime("POSE", 0.2f));
    m_animator->Advance(0.1f);
    ExpectNear(Hips(), {0.05f, 2.5f, 0}); // half of 0.2 s
    m_animator->Advance(0.1f);
    EXPECT_TRUE(Current().IsName("POSE"));

    ASSERT_TRUE(m_animator->CrossFade("WIN", 0.0f)); // 0: a switch, no blend
    EXPECT_FALSE(m_animator->IsInTransition(0));
    EXPECT_TRUE(Current().IsName("WIN"));
    // The state info changes with the request, while the hips are checked after a small step that
    // applies the new pose.
    m_animator->Advance(0.01f);
    ExpectNear(Hips(), {3, 0, 0});
}

TEST_F(AnimatorTest, RequestingThePlayingStateContinuesItUnlessGivenATime)
{
    m_animator->Advance(0.4f);
    // Asking for the state that already plays succeeds, yet starts no fade and leaves the time at
    // 0.4.
    EXPECT_TRUE(m_animator->CrossFade("IDLE", 0.25f));
    EXPECT_FALSE(m_animator->IsInTransition(0));
    EXPECT_TRUE(m_animator->Play("IDLE"));
    EXPECT_NEAR(Current().normalizedTime, 0.4f, 1e-5f);

    EXPECT_TRUE(m_animator->Play("IDLE", 0, 0.0f)); // an explicit time restarts it
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
    // Layer -1 is accepted and finds the state on layer 0. The start time is normalised, so 0.5 is
    // the middle of the clip.
    EXPECT_TRUE(m_animator->Play("KICK", -1, 0.5f));
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.5f);

    // Cross-fading a state into itself from a given time blends two instances of it.
    m_animator->Advance(0.0f);
    EXPECT_TRUE(m_animator->CrossFadeInFixedTime("KICK", 0.5f, 0, 0.0f));
    EXPECT_TRUE(m_animator->IsInTransition(0));
    m_animator->Advance(0.25f); // z: 0.5 × kick(0.75 s) + 0.5 × kick(0.25 s) = 0.5 × 1.5 + 0.5 × 0.5
    ExpectNear(Hips(), {0, 0, 1.0f});
}

TEST_F(AnimatorTest, InterruptedCrossFadeContinuesFromThePoseOnScreen)
{
    m_animator->CrossFadeInFixedTime("POSE", 1.0f);
    m_animator->Advance(0.6f);
    // Has to be taken before the second fade is requested. After 0.6 s of the 1 s fade this is a
    // mix of IDLE and POSE that neither state shows alone.
    const glm::vec3 before = Hips();
    ASSERT_TRUE(m_animator->CrossFadeInFixedTime("WIN", 0.5f));
    EXPECT_TRUE(Current().IsName("POSE")); // POSE dominated when interrupted
    EXPECT_TRUE(m_animator->GetNextAnimatorStateInfo(0).IsName("WIN"));
    m_animator->Advance(0.001f);
    // One step of 0.001 s is 1/500 of the new fade. With a linear blend from the mixed pose to WIN
    // that moves the hips by roughly 0.008, whereas starting over from the pure POSE would jump by
    // about 2.
    EXPECT_LT(glm::length(Hips() - before), 0.02f); // no jump
    m_animator->Advance(0.5f);
    EXPECT_TRUE(Current().IsName("WIN"));
    ExpectNear(Hips(), {3, 0, 0});
}

TEST_F(AnimatorTest, ExitTransitionsLeaveFinishedStates)
{
    // The third argument is the normalised time at which KICK is left, the fourth the length of
    // the fade, where 0 means a plain switch.
    ASSERT_TRUE(m_ctrl->SetExit("KICK", "IDLE", 1.0f, 0.0f));
    m_animator->SetController(m_ctrl);
    m_animator->Play("KICK");
    m_animator->Advance(0.9f);
    EXPECT_TRUE(Current().IsName("KICK"));
    // KICK reaches 1.1 in this step and leaves at 1.0, so 0.1 s remain for IDLE.
    m_animator->Advance(0.2f);
    EXPECT_TRUE(Current().IsName("IDLE"));
    EXPECT_NEAR(Current().normalizedTime, 0.1f, 1e-4f); // the time past the exit belongs to IDLE

    // With a duration the exit is a cross-fade; a fixed one counts seconds.
    ASSERT_TRUE(m_ctrl->SetExit("KICK", "POSE", 0.5f, 0.25f));
    // The exit was changed in the controller without handing it over again, and the animator still
    // follows the new one.
    m_animator->Play("KICK");
    // KICK is left at 0.5, so 0.1 s of this step already belong to the fade.
    m_animator->Advance(0.6f);
    EXPECT_TRUE(m_animator->IsInTransition(0));
    m_animator->Advance(0.39f); // 0.1 + 0.39 < 0.5 s (a quarter of POSE)
    EXPECT_TRUE(m_animator->IsInTransition(0));
    m_animator->Advance(0.02f);
    EXPECT_TRUE(Current().IsName("POSE"));
}

TEST_F(AnimatorTest, BlendStateWeighsItsClipsByAFloatParameter)
{
    m_ctrl->AddParameter("PRE_KICK_RAN", 0.0f);
    // The number beside each clip is the parameter value at which it plays alone. Between two such
    // values the clips are mixed in proportion.
    m_ctrl->AddBlendState("PRE_KICK", "PRE_KICK_RAN",
                          {{Slide("ready_a", "Hips", {1, 0, 0}, {1, 0, 0}, 1.0f, true), 0.0f},
                           {Slide("ready_b", "Hips", {0, 1, 0}, {0, 1, 0}, 3.0f, true), 1.0f}});
    m_animator->SetController(m_ctrl);
    ASSERT_TRUE(m_animator->CrossFade("PRE_KICK", 0.0f));

    struct Case {
        float parameter;
        glm::vec3 pose;
        float length;
    };
    // At 0.25 the weights are 0.75 and 0.25, so the pose is (0.75, 0.25, 0) and the length 0.75 ×
    // 1 s + 0.25 × 3 s = 1.5 s. Values beyond either end, such as -4 and 9, give the nearest clip
    // at full weight.
    const Case cases[] = {{0.0f, {1, 0, 0}, 1.0f}, {1.0f, {0, 1, 0}, 3.0f}, {0.25f, {0.75f, 0.25f, 0}, 1.5f},
                          {-4.0f, {1, 0, 0}, 1.0f}, {9.0f, {0, 1, 0}, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        m_animator->SetFloat("PRE_KICK_RAN", c.parameter);
        // The parameter itself keeps the value it was given, even -4 or 9. Only the blend weights
        // are limited.
        EXPECT_FLOAT_EQ(m_animator->GetFloat("PRE_KICK_RAN"), c.parameter);
        m_animator->Advance(0.01f);
        ExpectNear(Hips(), c.pose);
        EXPECT_FLOAT_EQ(Current().length, c.length); // weighted over the clips
    }
    // Setting an unknown parameter logs a warning and does not create it, so reading it back gives
    // 0.
    m_animator->SetFloat("NO_SUCH", 1.0f);
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_THAT(m_warnings[0], ::testing::HasSubstr("parameter \"NO_SUCH\" does not exist"));
    EXPECT_FLOAT_EQ(m_animator->GetFloat("NO_SUCH"), 0.0f);
}

TEST_F(AnimatorTest, ClipOverridesReplaceClipsByNameAndCanBeUndone)
{
    // A fifth state after the four of the fixture, so its clip has index 4 in the list of
    // overrides.
    m_ctrl->AddState("DECO", Slide("deco_01", "Hips/LegL", {0, 0, 0}, {0, 0, 0}, 1.0f, true));
    m_animator->SetController(m_ctrl);
    m_animator->Play("DECO");

    std::vector<ClipOverride> overrides = m_animator->GetClipOverrides();
    ASSERT_EQ(overrides.size(), 5u); // every clip of the controller, in order of use
    EXPECT_EQ(overrides[4].original, "deco_01");
    // The list also names clips that are not replaced. Their clip is null.
    EXPECT_FALSE(overrides[4].clip);
    overrides[4].clip = Slide("hat_spin", "Hips/LegL", {0, 0, 0}, {0, 4, 0}, 2.0f, true);
    m_animator->ApplyClipOverrides(overrides);
    EXPECT_FLOAT_EQ(Current().length, 2.0f); // the state now times by the new clip
    // One second is half of the new 2 s clip, so the leg is half way up to y 4. The original clip
    // would have left it at 0.
    m_animator->Advance(1.0f);
    ExpectNear(m_leg->transform().localPosition(), {0, 2, 0});
    EXPECT_EQ(m_animator->GetClipOverrides()[4].clip->name(), "hat_spin");

    // Overrides go by the name of the original clip, not of the state or the replacement. Null
    // brings the original back, and a step of 0 is enough to apply its pose.
    m_animator->SetClipOverride("deco_01", nullptr);
    m_animator->Advance(0.0f);
    ExpectNear(m_leg->transform().localPosition(), {0, 0, 0});
}

TEST_F(AnimatorTest, PartsMissingOrDestroyedAreSkipped)
{
    auto clip = std::make_shared<AnimationClip>();
    clip->m_name = "many";
    // The first path leads to no object, and the other track of the same clip must still play. A
    // single key holds its value for the whole clip.
    clip->AddPositionKey("Hips/NoSuchPart", 0, {9, 9, 9}).AddPositionKey("Hips/LegL/FootL", 0, {0, 0, 7});
    clip->Finish();
    m_ctrl->AddState("MANY", clip);
    m_animator->SetController(m_ctrl);
    m_animator->Play("MANY");
    m_animator->Advance(0.1f);
    ExpectNear(m_foot->transform().localPosition(), {0, 0, 7});

    // From here on m_foot points to a destroyed object and must not be used.
    DestroyImmediate(m_foot);
    m_animator->Advance(0.1f); // no crash; the part is gone
    // Same name under the same parent, hence the same path as the lost part.
    GameObject* replacement = GameObject::Create("FootL", &m_leg->transform());
    m_animator->Advance(0.1f); // the lost part makes the animator look again
    ExpectNear(replacement->transform().localPosition(), {0, 0, 7});
}

TEST_F(AnimatorTest, UnknownStatesAndLayersWarnAndChangeNothing)
{
    EXPECT_FALSE(m_animator->Play("JUMP"));
    EXPECT_FALSE(m_animator->CrossFade("JUMP", 0.1f));
    // The state exists but the layer does not, and that alone makes the request fail.
    EXPECT_FALSE(m_animator->Play("KICK", 2));
    EXPECT_TRUE(Current().IsName("IDLE"));
    // One warning for each of the three failed requests. The size is asserted because the next
    // line reads the first entry.
    ASSERT_EQ(m_warnings.size(), 3u);
    EXPECT_EQ(m_warnings[0], "Animator on \"Char\": Play(\"JUMP\"): state could not be found");
    EXPECT_TRUE(m_animator->GetCurrentAnimatorStateInfo(1).name.empty());
    EXPECT_FALSE(m_animator->HasState(0, "JUMP"));
    EXPECT_TRUE(m_animator->HasState(0, "KICK"));
}

TEST_F(AnimatorTest, CurvesDriveParametersAndRegisteredProperties)
{
    // Static, so that the handler can use it without capturing anything. It therefore survives a
    // repeated run of the test and is cleared first.
    static std::vector<std::pair<std::string, float>> received;
    received.clear();
    AnimatedProperties::Register("TestGlow", [](GameObject& go, float v) { received.emplace_back(go.name(), v); });
    auto clip = std::make_shared<AnimationClip>();
    clip->m_name = "glow";
    // A curve that bears the name of a parameter and has no path drives that parameter: half way
    // from 0 to 1 it reads 0.5.
    clip->AddCurveKey("PRE_KICK_RAN", 0, 0).AddCurveKey("PRE_KICK_RAN", 1, 1);
    // With a path and a property the curve goes to the handler registered under the property's
    // name, together with the object at that path. The keys are pairs of time and value, so at 0.5
    // s the handler gets 3, half way between 2 and 4.
    FloatCurve& glow = clip->Curve("glow");
    glow.path = "Hips/LegL";
    glow.property = "TestGlow";
    glow.keys = {{0, 2}, {1, 4}};
    clip->Finish();
    m_ctrl->AddParameter("PRE_KICK_RAN");
    m_ctrl->AddState("GLOW", clip);
    m_animator->SetController(m_ctrl);
    m_animator->Play("GLOW");
    m_animator->Advance(0.5f);
    EXPECT_FLOAT_EQ(m_animator->GetFloat("PRE_KICK_RAN"), 0.5f);
    // The one step must call the handler exactly once.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "LegL");
    EXPECT_FLOAT_EQ(received[0].second, 3.0f);
    // The handler is registered globally, so it is replaced with null to keep it from later tests.
    AnimatedProperties::Register("TestGlow", nullptr);
}

// ---- in the frame loop ----

// Records the hips' x in Update and in LateUpdate.
class HipsWatcher : public Behaviour {
public:
    Transform* m_hips = nullptr;
    // The walk clip keeps x between 0 and 1, so -1 shows that a callback never ran.
    float m_inUpdate = -1, m_inLateUpdate = -1;
    void Update() override { m_inUpdate = m_hips->localPosition().x; }
    void LateUpdate() override { m_inLateUpdate = m_hips->localPosition().x; }
};

TEST_F(AnimatorTest, SampledAfterUpdateWithScaledTime)
{
    auto* watcher = m_root->AddComponent<HipsWatcher>();
    watcher->m_hips = &m_hips->transform();
    // Fifteen frames of 1/60 s make 0.25 s. The animator is sampled between Update and LateUpdate,
    // so within one frame LateUpdate sees the new pose and Update the one from 14 frames.
    Engine::RunFrames(15, 1.0f / 60.0f);
    EXPECT_NEAR(Current().normalizedTime, 0.25f, 1e-4f);
    EXPECT_NEAR(watcher->m_inLateUpdate, 0.25f, 1e-4f);
    EXPECT_NEAR(watcher->m_inUpdate, 14.0f / 60.0f, 1e-4f); // Update still saw the previous frame

    Time::timeScale = 0.0f; // frozen
    Engine::RunFrames(10);
    EXPECT_NEAR(Current().normalizedTime, 0.25f, 1e-4f);
    m_animator->SetUpdateMode(AnimatorUpdateMode::UnscaledTime); // unless it runs on real time
    // Another 0.25 s pass although timeScale is still 0, which brings the time from 0.25 to 0.5.
    Engine::RunFrames(15, 1.0f / 60.0f);
    EXPECT_NEAR(Current().normalizedTime, 0.5f, 1e-4f);
    // The scale is global, so it is set back to 1 before the frames below.
    Time::timeScale = 1.0f;
    m_animator->SetUpdateMode(AnimatorUpdateMode::Normal);

    m_animator->SetEnabled(false);
    Engine::RunFrames(6);
    EXPECT_NEAR(Current().normalizedTime, 0.5f, 1e-4f); // a disabled animator is not sampled
    m_animator->SetEnabled(true); // and starts over from the default state when enabled again
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);

    Destroy(m_animator);
    Engine::RunFrames(2); // the destroyed animator leaves the animation phase
}

TEST_F(AnimatorTest, KeepStateOnDisableKeepsTheState)
{
    // A separate object, because the fixture's own animator already sits on "Char". It needs a
    // child named "Hips" for the clip's path.
    GameObject* other = GameObject::Create("Other");
    GameObject::Create("Hips", &other->transform());
    // The controller is loaded by its file name, "keep", and finds the clip "walk" in
    // anims/walk.json. Each position key holds the time followed by x, y and z.
    WriteAsset("anims/controllers/keep.json", R"({ "states": [ { "name": "IDLE", "clip": "walk" }, { "name": "KICK", "clip": "walk" } ] })");
    WriteAsset("anims/walk.json", R"({ "loop": true, "tracks": [ { "path": "Hips", "position": [[0, 0, 0, 0], [1, 1, 0, 0]] } ] })");
    auto* a = other->AddComponent<Animator>();
    ASSERT_TRUE(a->SetController("keep"));
    a->Play("KICK");
    // Deactivating the whole object has the same effect on the animator as disabling it: KICK is
    // forgotten.
    other->SetActive(false);
    other->SetActive(true);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("IDLE")); // default: replay from the start

    a->SetKeepStateOnDisable(true);
    // KICK has to be requested again, since the first round put the animator back to IDLE.
    a->Play("KICK");
    other->SetActive(false);
    other->SetActive(true);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("KICK"));
}

} // namespace
