#include "AimTestSupport.h"

#include "gameplay/aim/TqTUTHand.h"

#include "engine/anim/Animation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"

namespace {

using aimtest::AimTest;

constexpr glm::vec4 HIT_COLOUR{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 WRONG_COLOUR{1.0f, 0.0f, 1.0f, 1.0f};

bool Shown(const eng::GameObject* o) { return o && o->activeSelf(); }
bool Shown(const eng::Component* c) { return c && c->gameObject().activeSelf(); }

TEST_F(AimTest, TemplateWiresThePoolAndTheScreenLimits)
{
    BuildAim();
    EXPECT_TRUE(m_errors.empty()) << Errors();
    ASSERT_GE(m_aim->m_targetsHandler.size(), 6u);
    for (const auto& h : m_aim->m_targetsHandler) {
        ASSERT_TRUE(h);
        EXPECT_FALSE(h->gameObject().activeSelf()); // hidden at creation
        EXPECT_TRUE(h->m_canvasGroup && h->m_normalTargetCircle && h->m_outsidePoint && h->m_perfectPoint);
        EXPECT_GT(h->GetOutsideDistance(), h->GetInsideDistance());
        EXPECT_GT(h->GetInsideDistance(), h->GetPerfectDistance());
        EXPECT_GT(h->GetPerfectDistance(), 0.0f);
    }
    EXPECT_FLOAT_EQ(m_aim->m_canvas->scaleFactor(), 0.5f);
    // Limits are authored in reference pixels from the screen edges.
    EXPECT_NEAR(m_aim->m_leftMarker->position().x, 45.0f, 0.01f);
    EXPECT_NEAR(m_aim->m_rightMarker->position().x, 495.0f, 0.01f);
    EXPECT_LT(m_aim->m_bottomMarker->position().y, m_aim->m_topMarker->position().y);
    EXPECT_FALSE(m_aim->IsMarkerShown());
    EXPECT_FALSE(Shown(m_aim->m_missedText.Get()));
    EXPECT_FALSE(Shown(m_aim->m_tutHand.Get()));
    EXPECT_FALSE(m_aim->m_shouldShowTUT);
    EXPECT_EQ(m_aim->m_dir, glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST_F(AimTest, CirclesFollowTheirBottlesAndThePoolRunsOut)
{
    BuildAim();
    std::vector<TqBottle*> bottles;
    for (size_t i = 0; i <= m_aim->m_targetsHandler.size(); ++i)
        bottles.push_back(AddBottle(-2.0f + 0.5f * static_cast<float>(i)));
    m_aim->OnReady(bottles[0]);
    m_aim->OnReady(bottles[0]); // already held: no second circle
    ASSERT_EQ(m_aim->GetActiveTargets().size(), 1u);
    TqTargetHandler* first = CircleOf(bottles[0]);
    EXPECT_EQ(first, m_aim->m_targetsHandler[0].Get());
    EXPECT_FLOAT_EQ(first->m_canvasGroup->alpha(), 0.0f); // Ready: invisible until Active

    for (size_t i = 1; i < bottles.size(); ++i)
        m_aim->OnReady(bottles[i]);
    EXPECT_TRUE(Logged("GetTarget FAILED"));
    EXPECT_EQ(CircleOf(bottles.back()), nullptr);
    EXPECT_EQ(m_aim->GetActiveTargets().size(), m_aim->m_targetsHandler.size());

    // Screen projection of the aim point, every frame.
    bottles[0]->transform().SetPosition(glm::vec3(1.0f, 0.5f, 2.0f));
    m_aim->OnUpdate();
    const glm::vec3 expected = eng::Camera::main()->WorldToScreenPoint(bottles[0]->m_aimTarget->position());
    EXPECT_NEAR(first->transform().position().x, expected.x, 0.01f);
    EXPECT_NEAR(first->transform().position().y, expected.y, 0.01f);

    m_aim->RemoveTarget(bottles[0]);
    EXPECT_EQ(first->Bottle(), nullptr);
    EXPECT_FALSE(first->gameObject().activeSelf());
    m_aim->OnReady(bottles.back()); // the freed circle takes the bottle that had none
    EXPECT_EQ(CircleOf(bottles.back()), first);
}

TEST_F(AimTest, OneCircleSweepRangeGrowsWithLevelAndStopsAtTheLimits)
{
    struct Case {
        int level;
        float bottleX;
        float margin; // w of the level
    };
    const Case cases[] = {{0, 0.0f, 0.75f}, {2, 0.0f, 0.875f}, {4, 0.0f, 1.0f}, {9, 0.0f, 1.0f},
                          {4, -2.8f, 1.0f}, {4, 2.8f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " x " + std::to_string(c.bottleX));
        TearDown();
        SetUp();
        UserData::SetCurrLevel(c.level);
        BuildAim();
        TqBottle* b = AddBottle(c.bottleX);
        BeginAim({b});
        Frame();
        const glm::vec2 circle = Screen(CircleOf(b));
        const float s = 0.5f;
        const float left = m_aim->m_leftMarker->position().x;
        const float right = m_aim->m_rightMarker->position().x;
        EXPECT_NEAR(m_aim->m_centerX.x, std::max(left, circle.x - c.margin * 180.0f * s), 0.01f);
        EXPECT_NEAR(m_aim->m_centerX.y, std::min(right, circle.x + c.margin * 180.0f * s), 0.01f);
        EXPECT_NEAR(m_aim->m_centerY.x, circle.y - c.margin * 200.0f * s, 0.01f);
        EXPECT_NEAR(m_aim->m_centerY.y, circle.y + c.margin * 200.0f * s, 0.01f);
        EXPECT_GE(m_aim->m_centerX.x, left);
        EXPECT_LE(m_aim->m_centerX.y, right);
        // First frame at the centre, then moving right.
        EXPECT_NEAR(Marker().x, CenterX(), 0.01f);
        const float start = Marker().x;
        Frame();
        EXPECT_GT(Marker().x, start);
    }
}

TEST_F(AimTest, PhaseRateFollowsTheSweepLengthAndHoldsTwoFramesAfterTheXStop)
{
    BuildAim();
    TqBottle* b = AddBottle(0.0f);
    BeginAim({b});
    Frame();
    // One circle at level 4, scale 0.5: 180 px wide; r = 0.5 x 515.8522 / 180.
    ASSERT_NEAR(Width(), 180.0f, 0.01f);
    const float speed = m_aim->m_speedFactor;
    const float cX = 1.0f + (0.5f * 515.8522f / 180.0f - 1.0f) * 0.5f;
    EXPECT_NEAR(m_aim->m_timer, DT * std::min(cX * speed, 1.45f), 1e-5f);
    Frames(20);
    EXPECT_NEAR(m_aim->m_timer, 21 * DT * std::min(cX * speed, 1.45f), 1e-4f);
    const float xBefore = Marker().x;
    EXPECT_NEAR(xBefore, CenterX() + Width() * 0.5f * std::sin(3.14159265f * (m_aim->m_timer - DT * cX * speed)),
                0.05f);

    Tap(); // X stop
    ASSERT_TRUE(m_aim->IsSweepingY());
    EXPECT_TRUE(Shown(m_aim->m_targetImage.Get()));
    const float stopX = Marker().x;
    EXPECT_NEAR(m_aim->m_offset.x, stopX - (m_aim->m_centerX.x + m_aim->m_centerX.y) * 0.5f, 0.01f);
    EXPECT_EQ(m_aim->m_timer, 0.0f);
    EXPECT_EQ(m_aim->m_targeting.size(), 1u);
    EXPECT_TRUE(Shown(m_aim->m_hLine.Get()));
    EXPECT_EQ(m_haptics, (std::vector<Pz::PzHaptics::Pattern>{Pz::PzHaptics::Pattern::Light}));
    Frame(); // the second frame without advance
    EXPECT_EQ(m_aim->m_timer, 0.0f);
    EXPECT_NEAR(Marker().y, CenterY(), 0.01f);
    Frame();
    // Y: 200 px high; the Y sweep runs 0.1 faster than X.
    ASSERT_NEAR(Height(), 200.0f, 0.01f);
    const float cY = 1.1f + (0.5f * 515.8522f / 200.0f - 1.0f) * 0.5f;
    EXPECT_NEAR(m_aim->m_timer, DT * std::min(cY * speed, 1.45f), 1e-5f);
    Frames(5);
    EXPECT_NEAR(Marker().x, stopX, 0.01f); // the stopped axis stays put
    EXPECT_GT(Marker().y, CenterY());
}

TEST_F(AimTest, NoTapIsTakenBeforeTheCharacterIsReady)
{
    BuildAim();
    TqBottle* b = AddBottle(0.0f);
    BeginAim({b});
    m_lm->m_isReadyToKick = false;
    Frame();
    Tap();
    EXPECT_TRUE(m_aim->IsSweepingX());
    m_aim->RemoveTarget(b); // no circle in use: taps are ignored too
    m_lm->m_isReadyToKick = true;
    Tap();
    EXPECT_TRUE(m_aim->IsSweepingX());
    EXPECT_EQ(m_aim->m_centerX, glm::vec2(m_aim->m_leftMarker->position().x, m_aim->m_rightMarker->position().x));
    m_aim->OnReady(b);
    Tap();
    EXPECT_TRUE(m_aim->IsSweepingY());
}

// Two circles the same distance from the stop: the earlier one in the pool wins, for the
// column and for the final target, whichever bottle it holds. One bottle stands behind
// the other on the camera's axis, so both circles sit on exactly the same screen point.
TEST_F(AimTest, TiesGoToTheEarlierCircleInThePool)
{
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near bottle in slot 0" : "far bottle in slot 0");
        TearDown();
        SetUp();
        BuildAim();
        TqBottle* nearB = AddBottle(0.0f, "Near", 0.0f, 1.0f);
        TqBottle* farB = AddBottle(0.0f, "Far", 4.0f, 1.0f);
        BeginAim({nearFirst ? nearB : farB, nearFirst ? farB : nearB});
        TqTargetHandler* slot0 = m_aim->m_targetsHandler[0].Get();
        TqTargetHandler* slot1 = m_aim->m_targetsHandler[1].Get();
        ASSERT_EQ(slot0->Bottle(), nearFirst ? nearB : farB);
        ASSERT_EQ(Screen(slot0), Screen(slot1));
        WaitForCircles();
        m_aim->m_timer = 0.0f;
        Tap(); // phase 0: the centre of the range, the circles' column
        ASSERT_TRUE(m_aim->IsSweepingY());
        ASSERT_EQ(m_aim->m_targeting.size(), 1u);
        EXPECT_EQ(m_aim->m_targeting[0].Get(), slot0);
        // The character aims at the chosen column only.
        EXPECT_NEAR(m_aim->GetCenterTargetWorldPos().z, slot0->Bottle()->m_aimTarget->position().z, 1e-4f);

        Tap(); // still in the skip frames: the marker is on the circles' centre
        ASSERT_EQ(m_aim->m_dir, glm::vec3(0.0f));
        EXPECT_TRUE(Shown(slot0->m_perfectFillCircle.Get())); // the hit went to slot 0
        EXPECT_FALSE(Shown(slot1->m_perfectFillCircle.Get()));
        EXPECT_EQ(m_lm->m_targetingBottle.Get(), slot0->Bottle());
    }
}

TEST_F(AimTest, StopOutcomes)
{
    enum class Outcome { Perfect, Hit, BadKick, Miss };
    struct Case {
        const char* name;
        glm::vec2 offset; // from the circle's centre, in units of the outside radius
        Outcome outcome;
    };
    // The bottle body hangs below the circle: 2 units long, about 83 px a unit here.
    const Case cases[] = {
        {"centre", {0.0f, 0.0f}, Outcome::Perfect},
        {"inside", {0.6f, 0.0f}, Outcome::Hit},
        {"rim", {0.0f, 0.999f}, Outcome::Hit},
        {"on the body", {0.0f, -1.45f}, Outcome::BadKick},
        {"beside it", {1.25f, 0.0f}, Outcome::Miss},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BuildAim();
        TqBottle* b = AddBottle(0.0f);
        BeginAim({b});
        TqTargetHandler* circle = CircleOf(b);
        WaitForCircles();
        const float radius = circle->GetDistance();
        const glm::vec2 at = Screen(circle) + c.offset * radius;
        StopAt(at);
        ASSERT_EQ(m_aim->m_dir, glm::vec3(0.0f));
        EXPECT_NEAR(Marker().x, at.x, 0.05f);
        EXPECT_NEAR(Marker().y, at.y, 0.05f);
        const glm::vec3 stop = Marker();
        const bool hit = c.outcome == Outcome::Perfect || c.outcome == Outcome::Hit;
        EXPECT_EQ(Shown(circle->m_perfectFillCircle.Get()), c.outcome == Outcome::Perfect);
        EXPECT_EQ(Shown(circle->m_normalFillCircle.Get()), c.outcome == Outcome::Hit);
        EXPECT_EQ(Shown(circle->m_perfectText.Get()), c.outcome == Outcome::Perfect);
        EXPECT_EQ(MarkerColour(), hit ? HIT_COLOUR : WRONG_COLOUR);
        EXPECT_EQ(m_bar->m_strikeCount, hit ? 1 : 0);
        using Haptic = Pz::PzHaptics::Pattern; // X stop, Y stop, and a failure pulse
        std::vector<Haptic> felt{Haptic::Light, Haptic::Medium};
        if (!hit)
            felt.push_back(Haptic::Failure);
        EXPECT_EQ(m_haptics, felt);
        // What reached the level manager: KickBottle and HitCap on a hit, KickBottle as a
        // wrong kick and Losing on a bad kick, nothing but a lost life on a miss.
        EXPECT_EQ(m_lm->m_hitCap, hit);
        EXPECT_EQ(m_lm->m_targetingBottle.Get(), c.outcome == Outcome::Miss ? nullptr : b);
        EXPECT_EQ(m_lm->m_currLife, hit ? 3 : 2);
        if (hit) {
            EXPECT_EQ(m_lm->m_hitCapPerfect, c.outcome == Outcome::Perfect);
            const float factor = c.outcome == Outcome::Perfect ? 0.0f : glm::length(c.offset);
            EXPECT_NEAR(m_lm->m_hitFactor, factor, 1e-3f);
            EXPECT_EQ(circle->GetDistanceFactor(stop), m_lm->m_hitFactor);
        }
        Frames(5);
        EXPECT_EQ(Shown(m_aim->m_missedText.Get()), c.outcome == Outcome::Miss);
        if (c.outcome == Outcome::Miss) {
            EXPECT_EQ(m_aim->m_missedText->text(), "MISSED");
            EXPECT_NEAR(m_aim->m_missedText->transform().position().x, stop.x, 0.01f);
            EXPECT_FALSE(m_lm->IsFinished());
            Frames(30); // the label stays 0.5 s, then the level is lost
            EXPECT_FALSE(Shown(m_aim->m_missedText.Get()));
            EXPECT_TRUE(m_lm->IsFinished());
        }
    }
}

TEST_F(AimTest, DistanceFactorRunsFromZeroInThePerfectRingToOneAtTheRim)
{
    BuildAim();
    TqBottle* b = AddBottle(0.0f);
    m_aim->OnReady(b);
    TqTargetHandler* circle = CircleOf(b);
    Frame();
    const glm::vec3 centre = circle->transform().position();
    const float r = circle->GetDistance();
    const float p = circle->GetPerfectDistance();
    EXPECT_EQ(circle->GetDistanceFactor(centre), 0.0f);
    EXPECT_EQ(circle->GetDistanceFactor(centre + glm::vec3(p * 0.99f, 0.0f, 0.0f)), 0.0f);
    EXPECT_NEAR(circle->GetDistanceFactor(centre + glm::vec3(0.0f, r * 0.5f, 0.0f)), 0.5f, 1e-4f);
    EXPECT_NEAR(circle->GetDistanceFactor(centre + glm::vec3(r, 0.0f, 0.0f)), 1.0f, 1e-5f);
    EXPECT_TRUE(circle->IsInTarget(centre + glm::vec3(r * 0.999f, 0.0f, 0.0f)));
    EXPECT_FALSE(circle->IsInTarget(centre + glm::vec3(r * 1.001f, 0.0f, 0.0f)));
    EXPECT_EQ(circle->GetDistanceFactor(centre + glm::vec3(3.0f * r, 0.0f, 0.0f)), 1.0f);
    // The z of a point (depth) plays no part.
    EXPECT_TRUE(circle->IsInPerfect(centre + glm::vec3(0.0f, 0.0f, 50.0f)));
    // The last-bottle radius replaces the outside one.
    circle->SetLastBottle();
    EXPECT_FLOAT_EQ(circle->GetDistance(), circle->GetInsideDistance());
}

TEST_F(AimTest, DependencyLocksACircleAndAStopOnItIsABadKick)
{
    // "top" stands on "base": while top stands, base is locked.
    for (bool circleShown : {false, true}) {
        SCOPED_TRACE(circleShown ? "locked circle in use" : "locked circle hidden");
        TearDown();
        SetUp();
        BuildAim();
        TqBottle* base = AddBottle(-0.4f, "Base");
        TqBottle* top = AddBottle(0.6f, "Top");
        Depend(top, base);
        BeginAim({base, top});
        TqTargetHandler* baseCircle = CircleOf(base);
        EXPECT_FALSE(baseCircle->gameObject().activeSelf()); // no circle for a locked bottle
        EXPECT_TRUE(CircleOf(top)->IsInUse());
        if (circleShown)
            baseCircle->Active(); // shown anyway: the lock still holds
        WaitForCircles();
        ASSERT_TRUE(m_level->CheckDepend(base));
        // Just below the aim point, on the body: inside the locked circle, outside the other.
        StopAt(Screen(baseCircle) + glm::vec2(0.0f, -20.0f));
        EXPECT_FALSE(CircleOf(top)->IsInTarget(Marker()));
        ASSERT_EQ(m_aim->m_dir, glm::vec3(0.0f));
        EXPECT_EQ(MarkerColour(), WRONG_COLOUR);
        EXPECT_FALSE(Shown(baseCircle->m_normalFillCircle.Get()));
        EXPECT_FALSE(Shown(baseCircle->m_perfectFillCircle.Get()));
        EXPECT_EQ(m_bar->m_strikeCount, 0);
        EXPECT_FALSE(m_lm->m_hitCap);
        EXPECT_EQ(m_lm->m_currLife, 2); // Losing
        Frames(5);
        EXPECT_FALSE(Shown(m_aim->m_missedText.Get())); // a bad kick, not a miss
    }
    // Once top's cap is off, base is free and the same stop is a perfect hit.
    {
        TearDown();
        SetUp();
        BuildAim();
        TqBottle* base = AddBottle(-0.4f, "Base");
        TqBottle* top = AddBottle(0.6f, "Top");
        Depend(top, base);
        top->SetRemoved();
        BeginAim({base});
        WaitForCircles();
        StopAt(Screen(CircleOf(base)));
        EXPECT_EQ(MarkerColour(), HIT_COLOUR);
        EXPECT_TRUE(Shown(CircleOf(base)->m_perfectFillCircle.Get()));
        EXPECT_TRUE(m_lm->m_hitCap);
    }
}

TEST_F(AimTest, WaitingTooLongResetsTheStreakOnceExceptInTheFirstSweep)
{
    BuildAim();
    TqBottle* b = AddBottle(0.0f);
    BeginAim({b});
    Frames(150); // the very first X sweep since creation: no reset however long
    ASSERT_GT(m_aim->m_timer, 1.5f);
    EXPECT_FALSE(m_aim->m_isMissX);
    StopAt(Screen(CircleOf(b)));
    EXPECT_EQ(m_bar->m_strikeCount, 1);

    // Next aim: the Y sweep is held past phase 1.5.
    m_aim->StartMove();
    Frame();
    AimAt(Screen(CircleOf(b)).x);
    Tap();
    Frames(2);
    while (m_aim->m_timer <= 1.5f)
        Frame();
    EXPECT_FALSE(m_aim->m_isMissX); // the frame that passes 1.5 is seen by the next step
    Frame();
    EXPECT_TRUE(m_aim->m_isMissX);
    EXPECT_EQ(m_bar->m_strikeCount, 0); // the streak was reset (ResetStrireMode)
    Frames(120);                         // once only
    AimAt(Screen(CircleOf(b)).y);
    Tap();
    EXPECT_EQ(MarkerColour(), HIT_COLOUR);
    EXPECT_TRUE(m_lm->m_hitCap);
    EXPECT_EQ(m_bar->m_strikeCount, 0); // the hit counts no strike

    // The flag is per aim.
    m_aim->StartMove();
    EXPECT_FALSE(m_aim->m_isMissX);
}

TEST_F(AimTest, TutorialHandShowsBothTapsAndTheMarkerStopsOnTheCircle)
{
    eng::Prefs::DeleteAll();
    UserData::ResetCaches();
    UserData::SetCurrLevel(0);
    BuildAim();
    ASSERT_TRUE(m_aim->m_shouldShowTUT);
    TqBottle* b = AddBottle(0.5f);
    BeginAim({b});
    TqTargetHandler* circle = CircleOf(b);
    TqTUTHand* hand = m_aim->m_tutHand.Get();
    ASSERT_NE(hand, nullptr);
    const eng::TextGraphic* text = hand->m_tutText.Get();
    ASSERT_NE(text, nullptr);

    for (const bool xAxis : {true, false}) {
        SCOPED_TRACE(xAxis ? "X stop" : "Y stop");
        const int axis = xAxis ? 0 : 1;
        int frames = 0;
        while (!Shown(hand) && frames++ < 600) {
            eng::Input::QueueTap(glm::vec2(270.0f, 200.0f)); // a player's tap is not the hand's
            Frame();
        }
        ASSERT_TRUE(Shown(hand));
        EXPECT_EQ(text->text(), xAxis ? TqTUTHand::H_TEXT : TqTUTHand::V_TEXT2);
        EXPECT_EQ(m_aim->IsSweepingX(), xAxis);
        EXPECT_NEAR(Marker()[axis], circle->transform().position()[axis], 0.01f);
        // The marker waits on the circle while the tap animation plays.
        const float timer = m_aim->m_timer;
        frames = 0;
        while (!hand->IsFinished() && frames++ < 600) {
            Frame();
            ASSERT_EQ(m_aim->IsSweepingX(), xAxis);
            EXPECT_EQ(m_aim->m_timer, timer);
            EXPECT_NEAR(Marker()[axis], circle->transform().position()[axis], 0.01f);
        }
        ASSERT_TRUE(hand->IsFinished());
        EXPECT_GT(frames, 30); // about a second of animation
        // The first frame after the animation ends takes it as the tap.
        Frame();
        EXPECT_FALSE(Shown(hand));
        if (xAxis) {
            ASSERT_TRUE(m_aim->IsSweepingY());
            EXPECT_NEAR(Marker().x, circle->transform().position().x, 0.01f);
        }
    }
    ASSERT_EQ(m_aim->m_dir, glm::vec3(0.0f));
    EXPECT_NEAR(Marker().x, circle->transform().position().x, 0.01f);
    EXPECT_NEAR(Marker().y, circle->transform().position().y, 0.01f);
    EXPECT_TRUE(Shown(circle->m_perfectFillCircle.Get()));
    // The tutorial aim repeats after a second instead of kicking.
    Frames(30);
    EXPECT_EQ(m_aim->m_dir, glm::vec3(0.0f));
    Frames(35);
    EXPECT_EQ(m_aim->m_dir, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Shown(circle->m_perfectFillCircle.Get()));

    m_aim->SetTUTShown();
    EXPECT_FALSE(m_aim->m_shouldShowTUT);
    EXPECT_FALSE(Shown(hand));
}

TEST_F(AimTest, CircleFadesInFromThreeTimesItsSize)
{
    UserData::SetCurrLevel(0); // size factor above 1 from the level manager, or 1
    BuildAim();
    TqBottle* b = AddBottle(0.0f);
    m_aim->OnReady(b);
    TqTargetHandler* circle = CircleOf(b);
    const glm::vec3 org = circle->m_orgScale;
    EXPECT_GE(org.x, 1.0f);
    circle->Active();
    EXPECT_FLOAT_EQ(circle->m_canvasGroup->alpha(), 0.0f);
    EXPECT_NEAR(circle->m_normalTargetCircle->transform().localScale().x, 3.0f * org.x, 1e-4f);
    Frames(10);
    const float alpha = circle->m_canvasGroup->alpha();
    EXPECT_GT(alpha, 0.0f);
    EXPECT_LT(alpha, 1.0f);
    Frames(12);
    EXPECT_EQ(circle->m_canvasGroup->alpha(), 1.0f);
    EXPECT_EQ(circle->m_normalTargetCircle->transform().localScale(), org);

    circle->SetSizeFactor(0.5f); // never below the authored size
    EXPECT_EQ(circle->m_orgScale, glm::vec3(1.0f));
    circle->SetSizeFactor(1.08f);
    EXPECT_NEAR(circle->m_normalTargetCircle->transform().localScale().y, 1.08f, 1e-6f);
}

TEST_F(AimTest, MarkerPictureFollowsTheBottleSkinWithinTheSpriteList)
{
    BuildAim();
    ASSERT_GE(m_aim->m_targetSkinSprs.size(), 2u);
    UserData::SetCurrentBottle(1);
    m_aim->OnUpdate();
    EXPECT_EQ(m_aim->m_targetImage->overrideSprite(), m_aim->m_targetSkinSprs[1]);
    m_aim->OnBottleSkinChange(static_cast<int>(m_aim->m_targetSkinSprs.size()));
    m_aim->OnBottleSkinChange(-1);
    EXPECT_EQ(m_aim->m_targetImage->overrideSprite(), m_aim->m_targetSkinSprs[1]);
}

TEST(AimPhase, TimerForTargetInvertsTheSweep)
{
    EXPECT_FLOAT_EQ(TqTargetMov::GetTimerForTarget(0.0f, 200.0f), 0.0f);
    EXPECT_NEAR(TqTargetMov::GetTimerForTarget(100.0f, 200.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(TqTargetMov::GetTimerForTarget(-50.0f, 200.0f), -1.0f / 6.0f, 1e-6f);
    // Out of range or an empty sweep: an end of the sweep, never NaN.
    EXPECT_NEAR(TqTargetMov::GetTimerForTarget(100.5f, 200.0f), 0.5f, 1e-6f);
    EXPECT_EQ(TqTargetMov::GetTimerForTarget(10.0f, 0.0f), 0.0f);
}

} // namespace
