// The enable-time animations (scale pop, flip-in, slide-in, flip-book), the shaker and
// the markers: their timings, and that switching the object off and on replays them.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "motion/CombineEffect.h"
#include "motion/PzMovOnEnable.h"
#include "motion/PzRotateOnEnable.h"
#include "motion/PzScaleOnEnable.h"
#include "motion/PzScaleOnEnableIgnoreTimeScale.h"
#include "motion/PzScreenMarker.h"
#include "motion/PzShake.h"
#include "motion/PzSpriteAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace eng;

namespace {

// Runs the animations that start when their object is enabled, in steps of 1/60 s, and compares
// scale, rotation, position or sprite at chosen frames. Animated objects are assembled inactive,
// so their settings are in place when enabling starts the motion, and Replay toggles an object to
// start it again. The shaker is a plain value that the test steps by hand after setting
// Time::deltaTime itself. Screen markers are compared with points computed from the camera.
constexpr float DT = 1.0f / 60.0f;

class EnableAnimTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::ResetAll(); }
    void TearDown() override
    {
        // The time scale is global and one test lowers it to 0.25; it is put back here so that a
        // failing test cannot slow down the next one.
        Time::timeScale = 1.0f;
        Engine::ResetAll();
    }
    static void Frames(int n) { Engine::RunFrames(n, DT); }
    // Both switches happen with no frame between them, so a restart has to come from the enabling
    // itself and not from an update that saw the object off.
    static void Replay(GameObject& go)
    {
        go.SetActive(false);
        go.SetActive(true);
    }
};

TEST_F(EnableAnimTest, ScalePopWaitsForItsDelayThenWobblesOntoTheRecordedScale)
{
    GameObject* go = GameObject::Create("Badge");
    // A scale other than 1 shows that the pop settles on what the transform had and not on a fixed
    // value.
    go->transform().SetLocalScale(glm::vec3(2.0f));
    go->SetActive(false);
    auto* pop = go->AddComponent<Pz::PzScaleOnEnable>();
    // 0.21 s is 12.6 frames, so the delay runs out during the 13th. Indexes 0 to 12 are therefore
    // still hidden, and index 13 is the first with a visible scale.
    pop->m_delayTimer = 0.21f;
    go->SetActive(true);
    EXPECT_EQ(go->transform().localScale(), glm::vec3(0.0f));

    for (int replay = 0; replay < 2; ++replay) {
        SCOPED_TRACE(replay);
        std::vector<float> scales;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            scales.push_back(go->transform().localScale().x);
        }
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(scales[i], 0.0f) << "hidden during the delay, frame " << i;
        EXPECT_GT(scales[13], 2.0f * 0.6f) << "starts at about 0.72 of the recorded scale";
        EXPECT_LT(scales[13], 2.0f * 0.8f);
        for (int i = 13; i < 60; ++i)
            EXPECT_LE(std::fabs(scales[i] - 2.0f), 0.4f * 2.0f) << "frame " << i;
        // A third of a second is 20 frames, so a wobble that begins at index 13 is over by index
        // 34. From there the scale must equal the recorded one exactly, without a small remainder.
        for (int i = 34; i < 60; ++i)
            EXPECT_EQ(scales[i], 2.0f) << "settled after 1/3 s, frame " << i;
        // IsFnished comes well after the visible settling: 60 frames less the delay leave the
        // timer near 0.79, which is not enough yet.
        EXPECT_FALSE(pop->IsFnished());
        Frames(20); // timer 1.12
        EXPECT_TRUE(pop->IsFnished());
        Replay(*go);
        EXPECT_EQ(go->transform().localScale(), glm::vec3(0.0f)) << "switching off and on replays it";
    }
}

TEST_F(EnableAnimTest, TimeScaleFreePopRunsOnTheFixedStepAndPlaysItsEffectOnce)
{
    GameObject* fx = GameObject::Create("Effect");
    GameObject* sys = GameObject::Create("Sparks", &fx->transform());
    sys->SetActive(false);
    auto* ps = sys->AddComponent<ParticleSystem>();
    ps->m_main.m_playOnAwake = false;
    // A looping system does not run out, so the effect stays in play until the test stops it; if
    // it is idle at the end, the pop has not started it a second time.
    ps->m_main.m_looping = true;
    ps->m_main.m_duration = 5.0f;
    sys->SetActive(true);
    auto* effect = fx->AddComponent<CombineEffect>();

    GameObject* go = GameObject::Create("Star");
    go->SetActive(false);
    auto* pop = go->AddComponent<Pz::PzScaleOnEnableIgnoreTimeScale>();
    pop->m_delayTimer = 0.11f;
    pop->m_effect = effect;
    go->SetActive(true);

    // Five steps fall short of 0.11 s and the sixth passes it, so a step is longer than the 1/60 s
    // frame, by which six frames are only 0.1 s. Counting scaled time would take about 27 frames.
    Time::timeScale = 0.25f;
    Frames(5);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(go->transform().localScale(), glm::vec3(0.0f));
    Frames(1);
    EXPECT_TRUE(effect->IsPlaying()) << "the delay ends after 0.11 s of fixed steps";
    effect->Stop(true);
    Frames(20);
    EXPECT_FALSE(effect->IsPlaying()) << "played once";
    EXPECT_EQ(go->transform().localScale(), glm::vec3(1.0f)) << "settled regardless of the slow motion";
}

TEST_F(EnableAnimTest, FlipInTurnsUprightInPointFourSeconds)
{
    GameObject* go = GameObject::Create("Card");
    go->SetActive(false);
    go->AddComponent<Pz::PzRotateOnEnable>();
    go->SetActive(true);
    EXPECT_EQ(go->transform().localScale(), glm::vec3(0.0f));
    EXPECT_NEAR(go->transform().localEulerAngles().x, 90.0f, 1e-3f);
    Frames(2);
    EXPECT_EQ(go->transform().localScale(), glm::vec3(1.0f));
    // After two frames only one step of turning is done, as the first frame does not turn the
    // card. Progress grows by 2.5 a second, which is 3.75 degrees a frame and 0.4 s in all, so the
    // angle here is 86.25.
    EXPECT_NEAR(go->transform().localEulerAngles().x, 90.0f * (1.0f - 2.5f * DT), 1e-2f);
    Frames(12); // 0.233 s of flip done
    EXPECT_NEAR(go->transform().localEulerAngles().x, 90.0f * (1.0f - 13.0f * 2.5f * DT), 1e-2f);
    // Brings the flip to 25 steps, a progress of about 1.04, so this also shows that the turn
    // stops at upright and does not run past it.
    Frames(12);
    EXPECT_LT(Angle(go->transform().localRotation(), glm::quat(1, 0, 0, 0)), 1e-2f) << "upright after 0.4 s";
}

TEST_F(EnableAnimTest, SlideInKeepsTheRestingPositionOfItsFirstEnable)
{
    GameObject* go = GameObject::Create("Banner");
    go->transform().SetLocalPosition({1, 2, 3});
    go->SetActive(false);
    auto* mov = go->AddComponent<Pz::PzMovOnEnable>();
    mov->m_offsetOut = {0, -5, 0};
    mov->m_delayTimer = 0.5f; // 0.2 s
    mov->m_speedFactor = 0.1f;
    go->SetActive(true);

    for (int replay = 0; replay < 2; ++replay) {
        SCOPED_TRACE(replay);
        // Enabling alone puts the banner out, before a frame has run: {1, 2, 3} plus {0, -5, 0} is
        // {1, -3, 3}.
        EXPECT_EQ(go->transform().localPosition(), glm::vec3(1, -3, 3));
        Frames(12);
        EXPECT_EQ(go->transform().localPosition(), glm::vec3(1, -3, 3)) << "still out during the delay";
        Frames(2);
        EXPECT_GT(go->transform().localPosition().y, -3.0f);
        Frames(60);
        EXPECT_NEAR(go->transform().localPosition().y, 2.0f, 1e-3f);
        // If the resting position were read again at each enable, the second pass would start from
        // {7, 2, 7} and come to rest at y = 7 instead of 2.
        go->transform().SetLocalPosition({7, 7, 7}); // moved in between
        Replay(*go);
    }
}

TEST_F(EnableAnimTest, FlipBookHidesItsObjectAfterTheLastFrameUnlessLooping)
{
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        GameObject* go = GameObject::Create("Sparkle");
        go->SetActive(false);
        auto* image = go->AddComponent<Image>();
        auto* anim = go->AddComponent<Pz::PzSpriteAnimation>();
        // Time per sprite. The second and third sprites are checked at frames 7 and 14, and the
        // last one is still up at frame 20 and over at frame 21.
        anim->m_timer = 0.1f;
        anim->m_loop = loop;
        anim->m_list = {"f0", "f1", "f2"};
        go->SetActive(true);
        EXPECT_EQ(image->sprite(), "f0");
        Frames(7);
        EXPECT_EQ(image->sprite(), "f1");
        Frames(7);
        EXPECT_EQ(image->sprite(), "f2");
        Frames(6);
        EXPECT_TRUE(go->activeSelf());
        Frames(1); // about 0.3 s after enabling
        // At the end of the list a looping book goes back to f0 and stays active, while the other
        // switches its object off.
        EXPECT_EQ(go->activeSelf(), loop);
        EXPECT_EQ(image->sprite(), loop ? "f0" : "f2") << "a finished flip-book keeps its last frame";
        if (!loop) {
            go->SetActive(true);
            EXPECT_EQ(image->sprite(), "f0") << "enabling restarts it";
        }
    }
}

TEST_F(EnableAnimTest, ShakePulsesAndFadesWithinOneSecond)
{
    Pz::PzShake shake;
    // The engine is not running frames here, so each OnUpdate below advances the shake by this
    // much.
    Time::deltaTime = DT;
    EXPECT_EQ(shake.OnUpdate(), glm::vec3(1.0f)) << "before any shake";
    shake.Shake(1.0f);
    glm::vec3 v(1.0f);
    for (int i = 0; i < 9; ++i) // a quarter period: sin = 1
        v = shake.OnUpdate();
    // The strength starts at 0.5 and falls by 0.5 a second. After 9 frames, 0.15 s, it is 0.425,
    // and times 0.4 that makes 0.17: x grows to 1.17 while y shrinks to 0.83.
    const float a = 0.4f * (0.5f - 9.0f * DT * 0.5f);
    EXPECT_NEAR(v.x, 1.0f + a, 1e-4f);
    EXPECT_NEAR(v.y, 1.0f - a, 1e-4f);
    EXPECT_EQ(v.z, 1.0f);
    for (int i = 0; i < 18; ++i) // half a period later: sin = -1, squared the same way
        v = shake.OnUpdate();
    EXPECT_GT(v.x, 1.0f);
    // Makes 67 updates in all, about 1.12 s, past the moment the strength reaches zero; the result
    // must then be exactly one.
    for (int i = 0; i < 40; ++i)
        v = shake.OnUpdate();
    EXPECT_EQ(v, glm::vec3(1.0f)) << "faded after a second";
}

TEST_F(EnableAnimTest, ScreenMarkersPinToTheScreenEdgesAndMarkersHideTheirRenderer)
{
    Screen::SetSize(540, 960);
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->SetTag(Camera::MAIN_CAMERA_TAG);
    camObject->transform().SetPosition({0, 2, -10});
    auto* cam = camObject->AddComponent<Camera>();

    struct Case {
        Pz::PzScreenMarker::Marker marker;
        glm::vec2 screen;
    };
    for (const Case& c : {Case{Pz::PzScreenMarker::Marker::Top, {270, 960}}, Case{Pz::PzScreenMarker::Marker::Left, {0, 480}},
                          Case{Pz::PzScreenMarker::Marker::Bottom, {270, 0}}, Case{Pz::PzScreenMarker::Marker::Right, {540, 480}}}) {
        GameObject* go = GameObject::Create("Marker");
        go->SetActive(false);
        go->AddComponent<MeshRenderer>();
        auto* marker = go->AddComponent<Pz::PzScreenMarker>();
        // The edge is chosen while the object is still inactive, so the first frame already pins
        // it to the right place.
        marker->marker = c.marker;
        go->SetActive(true);
        Frames(1);
        // The edge's middle on a 540 by 960 screen, projected to a depth of 10 in front of the
        // camera.
        const glm::vec3 expected = cam->ScreenToWorldPoint(glm::vec3(c.screen, 10.0f));
        EXPECT_LT(glm::distance(go->transform().position(), expected), 1e-3f) << static_cast<int>(c.marker);
        EXPECT_EQ(marker->GetPos(), go->transform().position());
        EXPECT_FALSE(go->GetComponent<MeshRenderer>()->enabled()) << "markers are invisible in play";
    }

    // The camera moves: the marker follows after the frame's animation.
    GameObject* go = GameObject::Create("Follower");
    // No edge is set on this one, and the point expected below is the middle of the top edge, so
    // it also covers the default.
    auto* marker = go->AddComponent<Pz::PzScreenMarker>();
    Frames(1);
    camObject->transform().SetPosition({5, 2, -10});
    Frames(1);
    EXPECT_LT(glm::distance(marker->GetPos(), cam->ScreenToWorldPoint(glm::vec3(270, 960, 10))), 1e-3f);

    // An unknown edge leaves the marker where it is.
    marker->marker = static_cast<Pz::PzScreenMarker::Marker>(7);
    // Placed by hand after the edge became invalid; the position has to survive the next update.
    go->transform().SetPosition({1, 1, 1});
    Frames(1);
    EXPECT_EQ(marker->GetPos(), glm::vec3(1, 1, 1));
}

} // namespace
