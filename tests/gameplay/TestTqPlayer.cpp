// The player character's state machine, zones, skins, kick measurement and companions.
#include "PlayerTestSupport.h"

#include "data/TqSkin.h"
#include "gameplay/aim/CharacterDeco.h"
#include "gameplay/aim/FireModeBehaviour.h"
#include "motion/CombineEffect.h"

#include "engine/core/Transform.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"

#include <gmock/gmock.h>

#include <cmath>
#include <set>

namespace playertest {
namespace {

using ::testing::ElementsAre;

// ---- zones and the choice of state ----

class ZoneTest : public PlayerTest {
protected:
    // A bare character whose foot zone runs from y 1 to y 10 (step 1 for nine kicks) and
    // whose hand zone runs from y 2 to y 7 (step 1 for five punches).
    void SetUp() override
    {
        PlayerTest::SetUp();
        eng::GameObject* go = eng::GameObject::Create("Bare");
        m_player = go->AddComponent<TqPlayer>();
        m_player->m_footZone = Zone(1.0f, 10.0f);
        m_player->m_handZone = Zone(2.0f, 7.0f);
    }
    // Builds a zone from two new scene objects that differ in height alone. The zone just points
    // at their transforms, so the objects have to outlive it.
    static TqTargetZone Zone(float lo, float hi)
    {
        TqTargetZone z;
        eng::GameObject* a = eng::GameObject::Create("Low");
        a->transform().SetPosition(glm::vec3(0.0f, lo, 0.0f));
        eng::GameObject* b = eng::GameObject::Create("High");
        b->transform().SetPosition(glm::vec3(0.0f, hi, 0.0f));
        z.m_lowestTargetMarker = &a->transform();
        z.m_highestTargetMarker = &b->transform();
        return z;
    }
    TqPlayer* m_player = nullptr;
};

TEST_F(ZoneTest, GetValuesCountsStepsAndTheJumpAboveTheTop)
{
    const TqTargetZone& z = m_player->m_footZone;
    // The height between the markers shared out over the kicks: (10 - 1) / 9 = 1.
    EXPECT_FLOAT_EQ(z.GetDeltaDis(9), 1.0f);
    EXPECT_FLOAT_EQ(Zone(4.0f, 1.0f).GetDeltaDis(3), 1.0f) << "the markers may be given either way up";
    struct Case {
        float posY;
        float kickLvl;
        float offset;
        bool inside;
    };
    // kickLvl is the height above the lowest marker in steps: 3.5 gives (3.5 - 1) / 1 = 2.5. The
    // offset stays -1 until the height is a full step above the ninth kick, which sits at 1 + 8 =
    // 9, and from there it is the distance to that kick, not to the upper marker: 12.5 gives 12.5
    // - 9 = 3.5.
    const Case cases[] = {
        {1.0f, 0.0f, -1.0f, false},  // on the lowest marker: not strictly inside
        {3.5f, 2.5f, -1.0f, true},   {9.5f, 8.5f, -1.0f, true},
        {9.99f, 8.99f, -1.0f, true}, // just under one step above the top kick: no jump yet
        {10.0f, 9.0f, 1.0f, false},  // one full step above: jump by it
        {12.5f, 11.5f, 3.5f, false}, {0.0f, -1.0f, -1.0f, false},
    };
    for (const Case& c : cases) {
        float lvl = 0.0f;
        float off = 0.0f;
        EXPECT_EQ(z.GetValues(c.posY, 9, lvl, off), c.inside) << c.posY;
        EXPECT_NEAR(lvl, c.kickLvl, 1e-4f) << c.posY;
        EXPECT_NEAR(off, c.offset, 1e-4f) << c.posY;
    }
}

TEST_F(ZoneTest, AZoneWithoutMarkersOrHeightAnswersBelowInsteadOfDividingByZero)
{
    // Start values that are no valid answer here, so the -1 below proves that GetValues writes its
    // outputs even when it returns false.
    float lvl = 5.0f;
    float off = 5.0f;
    EXPECT_FALSE(TqTargetZone{}.GetValues(3.0f, 9, lvl, off));
    EXPECT_EQ(lvl, -1.0f);
    EXPECT_EQ(off, -1.0f);
    // Equal markers make the step zero, the case in which dividing by it would give infinity or
    // NaN.
    EXPECT_FALSE(Zone(2.0f, 2.0f).GetValues(3.0f, 9, lvl, off));
    EXPECT_EQ(lvl, -1.0f);
    float jump = 0.0f;
    TqPlayer* bare = eng::GameObject::Create("NoZones")->AddComponent<TqPlayer>();
    EXPECT_EQ(bare->KickStateFor(3.0f, jump), "KICK_1");
    EXPECT_EQ(jump, -1.0f);
    EXPECT_EQ(bare->PunchStateFor(3.0f), "") << "no hand zone: the punch falls back to a kick";
}

TEST_F(ZoneTest, KickHeightsPickTheirStateRoundingHalvesToEven)
{
    struct Case {
        float posY;
        const char* state;
        float jump;
    };
    // The state number is the rounded kickLvl plus one, held between 1 and 9. Height 9.99 has
    // kickLvl 8.99, which rounds to 9 and would ask for a tenth kick, so the upper limit matters
    // even before any jump. The height 1.0e30 is far beyond what an int can hold and must still
    // end at KICK_9.
    const Case cases[] = {
        {-50.0f, "KICK_1", -1.0f}, {0.4f, "KICK_1", -1.0f}, // kickLvl -0.6 rounds to -1
        {1.5f, "KICK_1", -1.0f},                            // 0.5 rounds to 0
        {2.5f, "KICK_3", -1.0f},                            // 1.5 rounds to 2
        {3.5f, "KICK_3", -1.0f},                            // 2.5 rounds to 2
        {4.5f, "KICK_5", -1.0f},                            // 3.5 rounds to 4
        {9.0f, "KICK_9", -1.0f},  {9.99f, "KICK_9", -1.0f},
        {10.0f, "KICK_9", 1.0f},  {11.25f, "KICK_9", 2.25f}, {1.0e30f, "KICK_9", 1.0e30f},
    };
    for (const Case& c : cases) {
        float jump = 0.0f;
        EXPECT_EQ(m_player->KickStateFor(c.posY, jump), c.state) << c.posY;
        // Near 1.0e30 neighbouring floats lie much further apart than the tolerance, so for that
        // row just the size of the jump is checked.
        if (c.jump < 1.0e20f)
            EXPECT_NEAR(jump, c.jump, 1e-4f) << c.posY;
        else
            EXPECT_GT(jump, 1.0e20f);
    }
}

TEST_F(ZoneTest, PunchHeightsTruncateAndFallBackToAKickOutsideTheFiveSteps)
{
    struct Case {
        float posY;
        const char* state; // empty: kicks instead
    };
    // Punches cut the fraction off instead of rounding: 3.99 is 1.99 steps above the hand marker
    // at 2, which becomes 1 and so PUNCH_2. Cutting towards zero also lets PUNCH_1 reach almost a
    // step below the marker, while 0.9 gives -1.1, becomes -1 and is refused. At 7.0 the level is
    // 5, one past the last punch.
    const Case cases[] = {
        {0.9f, ""},         {1.5f, "PUNCH_1"}, // kickLvl -0.5 truncates to 0
        {2.0f, "PUNCH_1"},  {3.99f, "PUNCH_2"}, {4.0f, "PUNCH_3"}, {6.99f, "PUNCH_5"}, {7.0f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_player->PunchStateFor(c.posY), c.state) << c.posY;
}

// ---- the state machine on the shipped character ----

class StateTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        m_player = SpawnPlayer();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // both pointers without checking them.
        ASSERT_NE(m_player, nullptr);
        m_anim = m_player->m_animator.Get();
        ASSERT_NE(m_anim, nullptr);
        Frames(1);
    }
    // An unset reference counts as hidden, so a check that a trail is not shown says nothing about
    // whether the trail exists; the checks that it is shown cover that.
    bool Shown(const eng::Ref<eng::GameObject>& o) const { return o && o->activeSelf(); }
    TqPlayer* m_player = nullptr;
    eng::Animator* m_anim = nullptr;
};

TEST_F(StateTest, EveryStateTheCharacterNamesIsInTheController)
{
    // Written out by hand rather than taken from StateName, so that a name changed on one side
    // alone is noticed. The plain KICK and PUNCH have to exist beside the numbered states.
    std::vector<std::string> names = {"IDLE", "RUN", "PRE_KICK", "WIN", "LOSE", "HURT", "MISS", "KICK", "PUNCH"};
    for (int n = 1; n <= TqPlayer::KICK_COUNT; ++n)
        names.push_back("KICK_" + std::to_string(n));
    for (int n = 1; n <= TqPlayer::PUNCH_COUNT; ++n)
        names.push_back("PUNCH_" + std::to_string(n));
    for (const std::string& n : names)
        EXPECT_TRUE(m_anim->HasState(0, n)) << n;
    EXPECT_TRUE(m_anim->HasParameter(TqPlayer::PRE_KICK_PARAM));
    // Relies on the enumerators being consecutive from IDLE to INVALID.
    for (int s = TqPlayer::IDLE; s <= TqPlayer::INVALID; ++s)
        EXPECT_STRNE(TqPlayer::StateName(static_cast<TqPlayer::State>(s)), "");
    EXPECT_STREQ(TqPlayer::StateName(TqPlayer::PRE_KICK), "PRE_KICK");
    // A value outside the enumeration must still get a readable name.
    EXPECT_STREQ(TqPlayer::StateName(static_cast<TqPlayer::State>(42)), "INVALID");
    EXPECT_EQ(TqPlayer::INVALID, 9);
    // The streamed text is evaluated on failure alone, so front() is not called on an empty log.
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// The aim's road: run to the bottle, arrive, wind up, strike at the height, and settle.
TEST_F(StateTest, RunArrivePrepareKickAndSettleBackToIdle)
{
    m_player->OnAction(TqPlayer::RUN);
    EXPECT_EQ(State(*m_player), "RUN");
    EXPECT_FLOAT_EQ(m_anim->speed(), 1.0f);
    Frames(30);
    m_player->OnAction(TqPlayer::IDLE);
    // During a cross-fade the current state is still the old one, so the target has to be read
    // from the next state; it becomes the current one once the fade is over.
    EXPECT_EQ(m_anim->GetNextAnimatorStateInfo(0).name, "IDLE") << "a soft cross-fade into IDLE";
    Frames(30);
    EXPECT_EQ(State(*m_player), "IDLE");

    std::set<float> variants;
    // The wind-up is drawn anew in each call and handed to the controller as a float parameter. If
    // both are equally likely, sixteen calls miss one of them with a chance of 2 in 65536.
    for (int i = 0; i < 16; ++i) {
        m_player->PreKick();
        EXPECT_EQ(m_anim->GetNextAnimatorStateInfo(0).name, "PRE_KICK");
        variants.insert(m_anim->GetFloat(TqPlayer::PRE_KICK_PARAM));
    }
    EXPECT_EQ(variants, (std::set<float>{0.0f, 1.0f})) << "both wind-ups occur";
    Frames(10);
    EXPECT_EQ(State(*m_player), "PRE_KICK");

    // Four steps above the lowest kick is kickLvl 4, and numbering starts at 1, hence KICK_5.
    const float y = FOOT_LOW + 4.0f * KICK_STEP;
    m_player->Kick(y, true, false);
    EXPECT_EQ(State(*m_player), "KICK_5") << "a kick starts at once";
    // The speed of a height kick may lie anywhere in this range, so the test checks bounds and not
    // one value.
    EXPECT_GE(m_anim->speed(), 1.35f);
    EXPECT_LE(m_anim->speed(), 1.40f);
    EXPECT_TRUE(Shown(m_player->m_perfectTrail));
    EXPECT_FALSE(Shown(m_player->m_normalTrail));
    EXPECT_FALSE(m_player->m_isJumping);
    const int frames = PlayUntilIdle(*m_player);
    EXPECT_GT(frames, 20) << "the kick plays out";
    EXPECT_LT(frames, 60);

    m_player->OnAction(TqPlayer::RUN);
    EXPECT_FALSE(Shown(m_player->m_perfectTrail)) << "trails go with the next action";
    EXPECT_EQ(State(*m_player), "RUN");
}

TEST_F(StateTest, PunchesPlayByHeightAndOtherwiseKick)
{
    Target t = MakeTarget(1.0f, 1.0f);
    // Has to be set before OnBottleActive, which reads it to decide between hands and feet.
    t.bottle->m_shouldPunch = true;
    m_player->OnBottleActive(t.bottle);
    // 2.5 steps are cut to 2, which is PUNCH_3. Aiming at the middle of a step keeps float error
    // from tipping the result into a neighbour.
    m_player->Punch(HAND_LOW + 2.5f * PUNCH_STEP, false, false);
    EXPECT_EQ(State(*m_player), "PUNCH_3");
    EXPECT_FLOAT_EQ(m_anim->speed(), 1.0f);
    EXPECT_TRUE(Shown(m_player->m_normalTrail));
    EXPECT_GT(PlayUntilIdle(*m_player), 0);

    m_player->Punch(HAND_HIGH + 0.1f, false, false); // above the fifth step
    EXPECT_EQ(State(*m_player), "KICK_9");
    EXPECT_GE(m_anim->speed(), 1.35f);
    // The hands were armed by OnBottleActive above and the bottle still asks for a punch, so the
    // fallback itself has to swap the colliders; otherwise the foot would swing with no active
    // collider on it.
    for (const auto& c : m_player->m_collisions)
        EXPECT_EQ(c->gameObject().activeSelf(), !c->m_isHand) << "the fallback kick strikes with the feet";
}

TEST_F(StateTest, EndStatesAndTheirFades)
{
    struct Case {
        TqPlayer::State s;
        bool soft;
    };
    // A soft state is cross-faded and shows up as the next state, while the others replace the
    // current state at once.
    const Case cases[] = {{TqPlayer::WIN, false}, {TqPlayer::LOSE, false}, {TqPlayer::HURT, true},
                          {TqPlayer::RUN, false}, {TqPlayer::IDLE, true}};
    for (const Case& c : cases) {
        // Each case starts from the wind-up, so there is a different state to leave and a fade can
        // be told from a cut.
        m_player->OnAction(TqPlayer::PRE_KICK);
        Frames(20);
        // Both flags are set on purpose: they pick trails for a kick, and these states have to
        // ignore them.
        m_player->OnAction(c.s, true, true);
        const std::string name = TqPlayer::StateName(c.s);
        if (c.soft) {
            EXPECT_TRUE(m_anim->IsInTransition(0)) << name;
            EXPECT_EQ(m_anim->GetNextAnimatorStateInfo(0).name, name);
        } else {
            EXPECT_EQ(State(*m_player), name);
        }
        EXPECT_FLOAT_EQ(m_anim->speed(), 1.0f) << name;
        EXPECT_FALSE(Shown(m_player->m_normalTrail) || Shown(m_player->m_perfectTrail)) << name << ": no trail";
        Frames(90);
        EXPECT_EQ(State(*m_player), name) << "end states hold";
    }
    m_player->Miss();
    EXPECT_EQ(m_anim->GetNextAnimatorStateInfo(0).name, "MISS");
    EXPECT_GT(PlayUntilIdle(*m_player), 0) << "a miss recovers";
}

TEST_F(StateTest, KickActionPlaysTrailsAndStrikeEffect)
{
    CombineEffect* fever = m_player->m_feverEffect.Get();
    ASSERT_NE(fever, nullptr);
    // The second argument marks a perfect kick and the third a strike; with neither, the normal
    // trail is shown.
    m_player->OnAction(TqPlayer::KICK, false, false);
    EXPECT_TRUE(Shown(m_player->m_normalTrail));
    EXPECT_FALSE(Shown(m_player->m_perfectTrail));
    EXPECT_FLOAT_EQ(m_anim->speed(), TqPlayer::KICK_SPEED);
    EXPECT_FALSE(fever->IsPlaying());

    m_player->OnAction(TqPlayer::KICK, false, true);
    EXPECT_TRUE(Shown(m_player->m_perfectTrail)) << "a strike kick shows the perfect trail";
    EXPECT_FALSE(Shown(m_player->m_normalTrail));
    EXPECT_TRUE(fever->IsPlaying());
    Frames(5);
    // Asks for the whole chain of parents, since an effect under a hidden parent would count as
    // playing without being seen.
    EXPECT_TRUE(fever->gameObject().activeInHierarchy());
    m_player->PlayStrikeEffect(); // already playing: left alone
    EXPECT_TRUE(fever->IsPlaying());
    m_player->StopStrikeEffect();
    EXPECT_FALSE(fever->IsPlaying());
}

// A hurt (the level manager's answer to a heavy body) plays even from the middle of a kick.
TEST_F(StateTest, HurtInterruptsAKick)
{
    m_player->Kick(1.0f, false, false);
    // A kick takes more than 20 and fewer than 60 frames in the test above, so after 8 it is still
    // under way. The 60 frames after the hurt give any leftover return to IDLE from the kick time
    // to show itself.
    Frames(8);
    m_player->OnAction(TqPlayer::HURT);
    Frames(60);
    EXPECT_EQ(State(*m_player), "HURT");
    EXPECT_FALSE(m_player->m_isJumping);
}

TEST_F(StateTest, OnBottleActiveArmsHandsForAPunchAndFeetOtherwise)
{
    Target t = MakeTarget(1.0f, 1.0f);
    // Lists the active flags of the hands or of the feet, in the order in which the player holds
    // its colliders.
    auto shown = [&](bool hand) {
        std::vector<bool> out;
        for (const auto& c : m_player->m_collisions)
            if (c->m_isHand == hand)
                out.push_back(c->gameObject().activeSelf());
        return out;
    };
    ASSERT_EQ(m_player->m_collisions.size(), 4u);
    t.bottle->m_shouldPunch = true;
    m_player->OnBottleActive(t.bottle);
    EXPECT_THAT(shown(true), ElementsAre(true, true));
    EXPECT_THAT(shown(false), ElementsAre(false, false));
    eng::Transform* holder = m_player->m_targetEffectHolder.Get();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent()->gameObject().name(), "StrikeHandR") << "the last shown collider keeps the holder";
    // A zero local position means the holder was moved onto the collider and did not keep its old
    // offset under the new parent.
    EXPECT_FLOAT_EQ(glm::length(holder->localPosition()), 0.0f);

    t.bottle->m_shouldPunch = false;
    m_player->OnBottleActive(t.bottle);
    EXPECT_THAT(shown(true), ElementsAre(false, false));
    EXPECT_THAT(shown(false), ElementsAre(true, true));
    EXPECT_EQ(holder->parent()->gameObject().name(), "StrikeFootR");
    // Without a bottle the player falls back to the feet.
    m_player->OnBottleActive(nullptr);
    EXPECT_THAT(shown(false), ElementsAre(true, true));
}

// The kick is the effect holder's motion over a physics step, not its jump between limbs.
TEST_F(PlayerTest, KickVelocityIsZeroUntilTheFirstStepAfterTheHolderMoved)
{
    eng::GameObject* go = eng::GameObject::Create("Bare");
    eng::GameObject* holder = eng::GameObject::Create("Holder", &go->transform());
    TqPlayer* p = go->AddComponent<TqPlayer>();
    p->m_targetEffectHolder = &holder->transform();
    p->Awake(); // the holder was given after the component woke
    // Each frame lasts exactly one fixed step, so one frame stands for one physics step and the
    // velocity can be predicted.
    eng::Engine::RunFrames(3, eng::Time::fixedDeltaTime);
    EXPECT_EQ(p->GetKickVel(), glm::vec3(0.0f));
    holder->transform().SetPosition(glm::vec3(0.0f, 0.1f, -0.2f));
    EXPECT_EQ(p->GetKickVel(), glm::vec3(0.0f)) << "not before the next step";
    eng::Engine::RunFrames(1, eng::Time::fixedDeltaTime);
    // Motion divided by the step length: 0.1 up and 0.2 forward in 0.02 s give 5 and -10.
    EXPECT_NEAR(glm::length(p->GetKickVel() - glm::vec3(0.0f, 5.0f, -10.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(p->GetKickDir() - glm::normalize(glm::vec3(0.0f, 1.0f, -2.0f))), 0.0f, 1e-5f);
    eng::Engine::RunFrames(1, eng::Time::fixedDeltaTime);
    EXPECT_EQ(p->GetKickVel(), glm::vec3(0.0f)) << "a step without motion";
    // Written straight into the field to reach the length limit; normalizing so short a vector
    // would turn noise into a full-length direction.
    p->m_kickDir = glm::vec3(0.000001f, 0.0f, 0.0f);
    EXPECT_EQ(p->GetKickDir(), glm::vec3(0.0f)) << "too short to have a direction";
}

TEST_F(StateTest, AKickMovesTheHolderFastAndRelinkingIsNoSwing)
{
    Target t = MakeTarget(1.0f, 1.0f);
    t.bottle->m_shouldPunch = true;
    m_player->OnBottleActive(t.bottle); // the holder jumps from the foot to the hand
    // Called by hand to measure the step right after the holder changed limbs. If the remembered
    // position were not renewed on relinking, the way from foot to hand would count as motion: 0.5
    // units in a step of 0.02 s would read as a speed of 25.
    m_player->FixedUpdate();
    EXPECT_LT(glm::length(m_player->GetKickVel()), 0.5f) << "re-attaching is no swing";

    m_player->OnBottleActive(nullptr);
    m_player->Kick(FOOT_LOW + 5.0f * KICK_STEP, false, false);
    float fastest = 0.0f;
    glm::vec3 dirAtFastest(0.0f);
    // The fastest moment depends on the clip and the drawn speed, so the whole swing is scanned
    // and the direction is kept from the same frame as the peak.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const float v = glm::length(m_player->GetKickVel());
        if (v > fastest) {
            fastest = v;
            dirAtFastest = m_player->GetKickDir();
        }
    }
    EXPECT_GT(fastest, 3.0f) << "a kick is fast";
    // Forward is towards negative z.
    EXPECT_LT(dirAtFastest.z, 0.0f) << "and goes forward";
}

TEST_F(StateTest, JumpKickRisesHoldsAndLands)
{
    const float y = FOOT_HIGH + 0.5f;
    m_player->Kick(y, false, false);
    ASSERT_TRUE(m_player->m_isJumping);
    EXPECT_EQ(m_player->m_jumpKickState, "KICK_9");
    // The jump moves the animator's own transform in local space, so its height can be compared
    // with m_kickJump wherever the player stands.
    eng::Transform& rig = m_player->m_animator->transform();
    std::vector<std::pair<float, float>> samples; // (normalised time, height)
    // The sample limit ends the loop if a jump never lands; the assertion after it then reports
    // that.
    while (m_player->m_isJumping && samples.size() < 200) {
        Frames(1);
        const eng::AnimatorStateInfo info = m_anim->GetCurrentAnimatorStateInfo(0);
        // Times from another state would belong to a different clip and say nothing about the
        // phase of the jump.
        if (info.IsName("KICK_9"))
            samples.emplace_back(info.normalizedTime, rig.localPosition().y);
    }
    ASSERT_FALSE(m_player->m_isJumping);
    EXPECT_FLOAT_EQ(rig.localPosition().y, 0.0f);
    const float jump = m_player->m_kickJump;
    for (const auto& [t, h] : samples) {
        // The phases follow the clip's normalised time: on the ground up to 0.1, at full height
        // from 0.2 to 0.5, down again by 0.85. The heights in between, while the rig rises or
        // sinks, are left unchecked.
        if (t <= 0.1f || t >= 0.85f) {
            EXPECT_NEAR(h, 0.0f, 1e-4f) << t;
        } else if (t >= 0.2f && t < 0.5f) {
            EXPECT_NEAR(h, jump, 1e-4f) << t << ": held at the top";
        }
    }
}

TEST_F(StateTest, HandleJumpRoutineRaisesAndRestoresTheSpeed)
{
    m_player->Kick(FOOT_HIGH + 0.3f, false, false);
    // Both ways of jumping set the rig's height, so the flag is cleared to leave the routine as
    // the sole one at work.
    m_player->m_isJumping = false; // the routine instead of the per-frame jump
    // A speed other than 1, so that the restored value at the end can be told from the one the
    // routine sets.
    m_anim->SetSpeed(1.4f);
    m_player->StartCoroutine(m_player->HandleJump("KICK_9", 0.3f));
    // No frame has passed yet: the coroutine runs up to its first wait as soon as it is started.
    EXPECT_FLOAT_EQ(m_anim->speed(), 1.0f);
    float highest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        highest = std::max(highest, m_anim->transform().localPosition().y);
    }
    EXPECT_NEAR(highest, 0.3f, 0.01f);
    EXPECT_FLOAT_EQ(m_anim->transform().localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(m_anim->speed(), 1.4f);
}

// ---- content: models, skins, materials ----

TEST_F(PlayerTest, TheThreeModelsAreRigsOfNamedParts)
{
    // Paths relative to the animator, one name per level. Renaming or moving a bone breaks the
    // lookup here.
    const char* parts[] = {"Hips", "Hips/Spine", "Hips/Spine/Chest", "Hips/Spine/Chest/Head",
                           "Hips/Spine/Chest/UpperArmL/LowerArmL/HandL", "Hips/Spine/Chest/UpperArmR/LowerArmR/HandR",
                           "Hips/UpperLegL/LowerLegL/FootL", "Hips/UpperLegR/LowerLegR/FootR"};
    // Together the three lists hold each skin id from 0 to 9 once.
    const std::pair<const char*, std::vector<int>> models[] = {
        {"Male", {0, 2, 4, 8}}, {"Female", {1, 3, 5, 9}}, {"Daily", {6, 7}}};
    for (const auto& [model, ids] : models) {
        TqPlayer* p = SpawnPlayer(model);
        ASSERT_NE(p, nullptr) << model;
        ASSERT_TRUE(p->m_animator) << model;
        EXPECT_EQ(&p->transform().GetChild(0)->gameObject(), &p->m_animator->transform().parent()->gameObject())
            << model << ": the animator sits below the model the level manager leans";
        for (const char* part : parts)
            EXPECT_NE(p->m_animator->transform().Find(part), nullptr) << model << " " << part;
        int hands = 0;
        int feet = 0;
        for (const auto& c : p->m_collisions) {
            ASSERT_TRUE(c->m_collider) << model;
            (c->m_isHand ? hands : feet) += 1;
            // The strike colliders follow the animated limbs, so their bodies must be kinematic;
            // otherwise gravity and contacts would move them as well.
            auto* rb = c->GetComponent<eng::Rigidbody>();
            ASSERT_NE(rb, nullptr);
            EXPECT_TRUE(rb->isKinematic());
        }
        EXPECT_EQ(hands, 2) << model;
        EXPECT_EQ(feet, 2) << model;
        std::set<int> found;
        for (const auto& s : p->m_skins) {
            found.insert(s->m_id);
            // A reference that still pointed outside this copy would make UpdateSkin switch the
            // outfits of another object.
            EXPECT_TRUE(s->transform().IsChildOf(&p->transform())) << model << ": the copy's own outfits";
        }
        for (const auto& c : p->m_collisions)
            EXPECT_TRUE(c->transform().IsChildOf(&p->transform())) << model << ": the copy's own limbs";
        EXPECT_TRUE(p->m_targetEffectHolder->IsChildOf(&p->transform()));
        EXPECT_EQ(found, std::set<int>(ids.begin(), ids.end())) << model;
        for (int id : ids) {
            p->UpdateSkin(id);
            // Showing one outfit has to hide the one from the round before, so all of them are
            // checked each time.
            for (const auto& s : p->m_skins)
                EXPECT_EQ(s->gameObject().activeSelf(), s->m_id == id) << model << " " << id;
        }
        // The argument true includes inactive objects, so the meshes and materials of hidden
        // outfits are checked too.
        for (eng::MeshFilter* mf : p->gameObject().GetComponentsInChildren<eng::MeshFilter>(true))
            EXPECT_NE(mf->sharedMesh(), eng::MeshLibrary::Missing()) << mf->gameObject().Path();
        for (eng::Renderer* r : p->gameObject().GetComponentsInChildren<eng::Renderer>(true))
            EXPECT_NE(r->sharedMaterial(), eng::MaterialLibrary::Missing()) << r->gameObject().Path();
        EXPECT_TRUE(p->m_targetPoint);
        EXPECT_TRUE(p->m_feverEffect);
        EXPECT_TRUE(p->m_meshRenderer);
        EXPECT_GT(p->m_footZone.GetDeltaDis(TqPlayer::KICK_COUNT), 0.0f);
        // The test constants must match the zones of the models, because other tests compute their
        // heights from them.
        EXPECT_NEAR(p->m_footZone.GetDeltaDis(TqPlayer::KICK_COUNT), KICK_STEP, 1e-5f);
        EXPECT_NEAR(p->m_handZone.GetDeltaDis(TqPlayer::PUNCH_COUNT), PUNCH_STEP, 1e-5f);
    }
    Frames(3);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(PlayerTest, UpdateSkinHidesTrailsAndTheBodyMaterialReachesEveryOutfitPart)
{
    TqPlayer* p = SpawnPlayer("Female");
    ASSERT_NE(p, nullptr);
    p->OnAction(TqPlayer::KICK, true, false);
    ASSERT_TRUE(p->m_perfectTrail->activeSelf());
    p->UpdateSkin(3);
    EXPECT_FALSE(p->m_perfectTrail->activeSelf());

    // Taken after UpdateSkin and before the swap. The outfit's parts are recognised by sharing
    // this very material, so after the swap they could no longer be found this way.
    const eng::MaterialPtr before = p->m_meshRenderer->sharedMaterial();
    std::vector<eng::Renderer*> outfit;
    for (eng::Renderer* r : p->gameObject().GetComponentsInChildren<eng::Renderer>(true))
        if (r->sharedMaterial() == before)
            outfit.push_back(r);
    ASSERT_GT(outfit.size(), 3u) << "sleeves and torso wear the outfit";
    const eng::MaterialPtr mat = eng::MaterialLibrary::Get("mat_char_5");
    p->m_meshRenderer->SetSharedMaterial(mat); // what the level manager does
    // The material is set on one renderer alone; the others have a frame to take it over.
    Frames(1);
    for (eng::Renderer* r : outfit)
        EXPECT_EQ(r->sharedMaterial(), mat) << r->gameObject().Path();
    for (int id = 0; id <= 9; ++id)
        EXPECT_NE(eng::MaterialLibrary::Get("mat_char_" + std::to_string(id)), eng::MaterialLibrary::Missing()) << id;
}

// ---- companions ----

TEST_F(PlayerTest, FireModeWobblesAfterFiveSecondsAndRestartsAtSeven)
{
    eng::GameObject* go = eng::GameObject::Create("Crest");
    go->transform().SetLocalEulerAngles(glm::vec3(10.0f, 20.0f, 30.0f));
    auto* fire = go->AddComponent<FireModeBehaviour>();
    EXPECT_FLOAT_EQ(glm::length(go->transform().localEulerAngles()), 0.0f) << "enabling resets the rotation";
    // The reset happens on enabling, so angles set afterwards stay. x and y must keep these values
    // throughout, as the wobble turns z alone.
    go->transform().SetLocalEulerAngles(glm::vec3(10.0f, 20.0f, -8.0f));
    const float dt = 0.05f;
    float maxZ = 0.0f;
    float prevTimer = 0.0f;
    bool restarted = false;
    for (int i = 0; i < 160; ++i) { // 8 s
        eng::Engine::RunFrames(1, dt);
        const glm::vec3 e = go->transform().localEulerAngles();
        EXPECT_NEAR(e.x, 10.0f, 1e-3f);
        EXPECT_NEAR(e.y, 20.0f, 1e-3f);
        // Euler angles may come back between 0 and 360, so they are folded to the signed range:
        // 352 becomes -8.
        float z = e.z > 180.0f ? e.z - 360.0f : e.z;
        const float t = static_cast<float>(i + 1) * dt;
        // Times close to 5 s fall into neither branch, since summed float steps may land on either
        // side of the change.
        if (t < 4.9f) {
            EXPECT_LE(std::fabs(z), 8.0f + 1e-3f) << t << ": settling towards 0 the short way";
        } else if (t > 5.0f && t < 7.0f) {
            // v runs from 0 to 1 over the two seconds while the swing of 15 degrees fades out. At
            // t = 6, v is 0.5 and the angle 7.5 * sin(6.25 * pi), about 5.3 degrees.
            const float v = std::min((t - 5.0f) * 0.5f, 1.0f);
            EXPECT_NEAR(z, (1.0f - v) * 15.0f * std::sin(v * 3.1415927f * 12.5f), 0.05f) << t;
            maxZ = std::max(maxZ, std::fabs(z));
        }
        // The timer otherwise just grows, so a smaller value than in the frame before shows the
        // restart.
        if (fire->m_timer < prevTimer)
            restarted = true;
        prevTimer = fire->m_timer;
    }
    EXPECT_GT(maxZ, 10.0f);
    EXPECT_TRUE(restarted);
    // Eight seconds with a restart at seven leave about one second on the timer; the rest is room
    // for a few frames.
    EXPECT_LT(fire->m_timer, 1.2f);
}

TEST_F(PlayerTest, CharacterDecoSwapsTheSharedControllersClip)
{
    TqPlayer* p = SpawnPlayer("Male");
    ASSERT_NE(p, nullptr);
    p->UpdateSkin(8); // the hood's band tails sway
    Frames(2);
    // The argument false leaves out inactive objects, so decorations on hidden outfits do not
    // count.
    std::vector<CharacterDeco*> decos = p->gameObject().GetComponentsInChildren<CharacterDeco>(false);
    ASSERT_EQ(decos.size(), 1u);
    CharacterDeco* d = decos.front();
    ASSERT_TRUE(d->animator);
    EXPECT_EQ(d->animatorOverrideController, "deco");
    bool swapped = false;
    for (const eng::ClipOverride& o : d->animator->GetClipOverrides())
        if (o.original == "deco_01" && o.clip && o.clip->name() == "deco_sway")
            swapped = true;
    EXPECT_TRUE(swapped);

    eng::GameObject* bare = eng::GameObject::Create("Bare");
    auto* anim = bare->AddComponent<eng::Animator>();
    ASSERT_TRUE(anim->SetController("deco"));
    auto* broken = bare->AddComponent<CharacterDeco>();
    // Set before the first frame runs, so that the component finds the bad name when it comes to
    // swap the clip.
    broken->m_animClip = "deco/no_such_clip";
    Frames(2);
    // This animator uses the same controller as the one above, so empty overrides also show that a
    // swap stays with its own animator.
    for (const eng::ClipOverride& o : anim->GetClipOverrides())
        EXPECT_EQ(o.clip, nullptr) << "a missing clip keeps the original";
    EXPECT_FALSE(m_log.empty());
}

} // namespace
} // namespace playertest
