// The striking limbs of the shipped characters against caps and bodies under real
// physics: every kick and punch height reaches the cap the aim picked it for.
#include "PlayerTestSupport.h"

#include "engine/core/MathUtil.h"
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cstdio>

namespace playertest {
namespace {

bool Has(const std::vector<eng::GameObject*>& v, const eng::GameObject* o)
{
    return std::find(v.begin(), v.end(), o) != v.end();
}
bool Has(const std::vector<eng::Rigidbody*>& v, const eng::Rigidbody* o)
{
    return std::find(v.begin(), v.end(), o) != v.end();
}

struct Strike {
    std::string state; // expected animator state
    float capY;
    float distance;
    float triggerRadius;
};

std::string Row(const Strike& s, const char* model)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %s: cap at y %.3f, %.2f ahead, trigger %.3f", model, s.state.c_str(), s.capY,
                  s.distance, s.triggerRadius);
    return buf;
}

// Heights for one kick state: its own height, the band edges that still pick it, and
// for the end states the ranges beyond the zone that fall to them.
std::vector<float> KickHeights(int n)
{
    const float y = FOOT_LOW + static_cast<float>(n - 1) * KICK_STEP;
    const float edge = 0.49f * KICK_STEP;
    if (n == 1)
        return {y, y + edge, y - edge, FOOT_LOW - KICK_STEP};
    if (n == TqPlayer::KICK_COUNT)
        return {y, y - edge, y + 0.98f * KICK_STEP}; // no jump below one full step above the top step
    return {y, y - edge, y + edge};
}

class StrikeTest : public PlayerTest {
protected:
    // Plays the strike at s from the wind-up and reports whether the cap's trigger and
    // (separately) the bottle body were reported.
    void Play(const char* model, const Strike& s, bool punch)
    {
        TqPlayer* p = SpawnPlayer(model);
        ASSERT_NE(p, nullptr);
        Target t = MakeTarget(s.capY, s.distance, s.triggerRadius);
        t.bottle->m_shouldPunch = punch;
        p->OnBottleActive(t.bottle);
        p->OnAction(TqPlayer::IDLE);
        Frames(20);
        p->PreKick();
        Frames(15);
        ASSERT_TRUE(m_contacts.caps.empty() && m_contacts.bodies.empty()) << Row(s, model) << ": touched before the strike";
        if (punch)
            p->Punch(s.capY, false, false);
        else
            p->Kick(s.capY, false, false);
        EXPECT_EQ(State(*p), s.state) << Row(s, model);
        EXPECT_GT(PlayUntilIdle(*p), 0) << Row(s, model) << ": back to IDLE";
        EXPECT_TRUE(Has(m_contacts.caps, t.trigger)) << Row(s, model) << ": the cap was not reached";
        EXPECT_FALSE(Has(m_contacts.bodies, t.body)) << Row(s, model) << ": the body was reported";
        eng::Engine::ResetAll();
        ASSERT_TRUE(eng::Physics::LoadSettings());
        m_contacts = {};
    }
};

// The aim accepts a stop inside the circle and makes the body kinematic; the kick at the
// cap's height must then reach the cap's trigger, whatever the height inside the band
// that picked the kick, and never report the body.
TEST_F(StrikeTest, EveryKickHeightReachesTheCapAndNotTheBody)
{
    for (const char* model : {"Male", "Female", "Daily"}) {
        for (int n = 1; n <= TqPlayer::KICK_COUNT; ++n) {
            for (float y : KickHeights(n)) {
                // Bottles stand 0.9 ahead with a 0.089 trigger; special objects 1.0 with a larger one.
                Play(model, {"KICK_" + std::to_string(n), y, 0.9f, 0.0891f}, false);
                Play(model, {"KICK_" + std::to_string(n), y, 1.0f, 0.1337f}, false);
            }
        }
    }
}

// A slow phone draws fewer frames through the sweep; the limb's path between two frames
// is swept, so the cap is still met.
TEST_F(StrikeTest, StrikesReachTheCapAtLowFrameRates)
{
    for (float fps : {30.0f, 20.0f}) {
        m_frameTime = 1.0f / fps;
        for (int n : {1, 3, 5, 7, 9}) {
            for (float y : KickHeights(n))
                Play("Male", {"KICK_" + std::to_string(n), y, 0.9f, 0.0891f}, false);
        }
        for (int n = 1; n <= TqPlayer::PUNCH_COUNT; ++n) {
            const float lo = HAND_LOW + static_cast<float>(n - 1) * PUNCH_STEP;
            for (float y : {lo + 0.02f, lo + 0.98f * PUNCH_STEP})
                Play("Male", {"PUNCH_" + std::to_string(n), y, 1.0f, 0.1337f}, true);
        }
    }
}

TEST_F(StrikeTest, EveryPunchHeightReachesTheCapAndNotTheBody)
{
    for (const char* model : {"Male", "Female", "Daily"}) {
        for (int n = 1; n <= TqPlayer::PUNCH_COUNT; ++n) {
            const float lo = HAND_LOW + static_cast<float>(n - 1) * PUNCH_STEP;
            std::vector<float> heights = {lo + 0.02f, lo + 0.5f * PUNCH_STEP, lo + 0.98f * PUNCH_STEP};
            if (n == 1)
                heights.push_back(HAND_LOW - 0.9f * PUNCH_STEP); // truncation: just below the zone punches too
            for (float y : heights) {
                Play(model, {"PUNCH_" + std::to_string(n), y, 1.0f, 0.1337f}, true);
                Play(model, {"PUNCH_" + std::to_string(n), y, 1.1f, 0.1426f}, true);
            }
        }
    }
}

// The sweep is narrow enough to mean something: a cap out of reach, or one at another
// kick's height, is not touched.
TEST_F(StrikeTest, AStrikeMissesCapsItWasNotAimedAt)
{
    struct Case {
        float kickAt;
        float capY;
        float distance;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.7f},                                  // too far away
        {FOOT_LOW, FOOT_LOW + 8.0f * KICK_STEP, 0.9f},      // the lowest kick under a high cap
        {FOOT_LOW + 8.0f * KICK_STEP, FOOT_LOW + 2.0f * KICK_STEP, 0.9f}, // the highest over a low one
    };
    for (const Case& c : cases) {
        TqPlayer* p = SpawnPlayer();
        ASSERT_NE(p, nullptr);
        Target t = MakeTarget(c.capY, c.distance);
        p->OnBottleActive(t.bottle);
        p->Kick(c.kickAt, false, false);
        PlayUntilIdle(*p);
        EXPECT_FALSE(Has(m_contacts.caps, t.trigger)) << c.kickAt << " at a cap at " << c.capY << ", " << c.distance << " ahead";
        eng::Engine::ResetAll();
        ASSERT_TRUE(eng::Physics::LoadSettings());
        m_contacts = {};
    }
}

// Above the zone the character jumps by the excess height and still meets the cap.
TEST_F(StrikeTest, AJumpKickReachesACapAboveTheZone)
{
    for (float above : {1.0f, 1.6f, 3.0f}) {
        const float y = FOOT_LOW + (TqPlayer::KICK_COUNT - 1 + above) * KICK_STEP;
        TqPlayer* p = SpawnPlayer();
        ASSERT_NE(p, nullptr);
        Target t = MakeTarget(y, 0.9f);
        p->OnBottleActive(t.bottle);
        p->Kick(y, true, false);
        EXPECT_TRUE(p->m_isJumping) << above;
        EXPECT_NEAR(p->m_kickJump, above * KICK_STEP, 1e-4f) << above;
        EXPECT_EQ(State(*p), "KICK_9");
        float highest = 0.0f;
        for (int i = 0; i < 90; ++i) {
            Frames(1);
            highest = std::max(highest, p->m_animator->transform().localPosition().y);
        }
        EXPECT_NEAR(highest, above * KICK_STEP, 1e-3f) << above;
        EXPECT_FALSE(p->m_isJumping) << above;
        EXPECT_FLOAT_EQ(p->m_animator->transform().localPosition().y, 0.0f) << "landed";
        EXPECT_TRUE(Has(m_contacts.caps, t.trigger)) << "a cap " << above << " steps above the top kick";
        EXPECT_FALSE(Has(m_contacts.bodies, t.body));
        eng::Engine::ResetAll();
        ASSERT_TRUE(eng::Physics::LoadSettings());
        m_contacts = {};
    }
}

// A kick the aim did not accept (a stop on the bottle, outside the circle) kicks at the
// stop's height and strikes the dynamic body: that contact is reported with its point.
TEST_F(StrikeTest, AKickAtTheBodyReportsTheBodyWithItsContactPoint)
{
    TqPlayer* p = SpawnPlayer();
    ASSERT_NE(p, nullptr);
    Target t = MakeTarget(1.25f, 0.9f, 0.0891f, true);
    p->OnBottleActive(nullptr);
    const float stop = 0.55f; // well below the cap, on the body
    p->Kick(stop, false, false);
    PlayUntilIdle(*p);
    ASSERT_TRUE(Has(m_contacts.bodies, t.body));
    EXPECT_FALSE(Has(m_contacts.caps, t.trigger));
    const size_t i = static_cast<size_t>(std::find(m_contacts.bodies.begin(), m_contacts.bodies.end(), t.body) -
                                         m_contacts.bodies.begin());
    const glm::vec3 hit = m_contacts.points[i];
    EXPECT_NEAR(hit.y, stop, 0.2f);
    EXPECT_LT(hit.z, -0.6f) << "on the bottle, in front of the character";
    EXPECT_GT(glm::length(p->GetKickVel()), 0.0f);
}

// With the collision switched off the limbs pass bottles untouched; on again, they strike.
TEST_F(StrikeTest, SwitchedOffCollisionLetsTheKickPassThrough)
{
    TqPlayer* p = SpawnPlayer();
    ASSERT_NE(p, nullptr);
    Target t = MakeTarget(1.0f, 0.9f, 0.0891f, true);
    p->OnBottleActive(nullptr);
    p->SetCollition(false);
    for (const auto& c : p->m_collisions)
        EXPECT_EQ(c->gameObject().layer(), eng::Layers::NameToLayer("Player"));
    p->Kick(1.0f, false, false);
    PlayUntilIdle(*p);
    EXPECT_TRUE(m_contacts.caps.empty());
    EXPECT_TRUE(m_contacts.bodies.empty());

    p->SetCollition(true);
    for (const auto& c : p->m_collisions)
        EXPECT_EQ(c->gameObject().layer(), eng::Layers::NameToLayer("Default"));
    p->OnAction(TqPlayer::RUN);
    Frames(10);
    p->Kick(1.0f, false, false);
    PlayUntilIdle(*p);
    EXPECT_TRUE(Has(m_contacts.caps, t.trigger));
}


// The shipped object templates, standing on platforms of several heights, with the
// character on their stand marker facing the aim point as the level manager turns it:
// an accepted hit (body held kinematic) reaches the cap's trigger, never the body.
TEST_F(StrikeTest, TheShippedObjectsAreStruckAtTheirCaps)
{
    const char* templates[] = {"BottleClassic", "BottleSlim", "BottleSquat", "BottleFlask", "GiftOpen",
                               "ChestOpen",     "HeavyCrateLvl1", "HeavyBarrelLvl2", "HeavyStoneLvl3",
                               "HeavySafeLvl4", "HeavyAnvilLvl5", "HeavyPillarINFI"};
    int played = 0;
    for (const char* name : templates) {
        for (float platform : {0.0f, 0.3f, 0.6f}) {
            for (bool punch : {false, true}) {
                eng::GameObject* tpl = eng::LoadTemplate(std::string("Templates/Objects/") + name);
                ASSERT_NE(tpl, nullptr) << name;
                const TqBottle* proto = tpl->GetComponent<TqBottle>();
                ASSERT_NE(proto, nullptr) << name;
                if (punch && proto->m_kState != TqPlayer::PUNCH)
                    continue;
                const std::string row = std::string(name) + " on a platform of " + std::to_string(platform) +
                                        (punch ? ", punched" : ", kicked");
                eng::GameObject* stand = eng::GameObject::Create("Platform");
                stand->transform().SetPosition(glm::vec3(0.0f, platform - 0.5f, 0.0f));
                stand->AddComponent<eng::BoxCollider>()->SetSize(glm::vec3(8.0f, 1.0f, 8.0f));
                eng::GameObject* go = eng::Instantiate(*tpl);
                go->transform().SetPosition(glm::vec3(0.0f, platform, 0.0f));
                TqBottle* b = go->GetComponent<TqBottle>();
                b->SetUp();
                b->OnGameStart();
                b->m_shouldPunch = punch;
                Frames(2);
                ASSERT_TRUE(b->m_playerPosMarker && b->m_aimTarget) << row;
                const glm::vec3 aim = b->m_aimTarget->position();

                TqPlayer* p = SpawnPlayer();
                ASSERT_NE(p, nullptr);
                glm::vec3 at = b->m_playerPosMarker->position();
                at.y = platform;
                p->transform().SetPosition(at);
                glm::vec3 away = at - aim;
                away.y = 0.0f;
                p->transform().SetRotation(eng::LookRotation(away));
                p->OnBottleActive(b);
                p->OnAction(TqPlayer::IDLE);
                Frames(20);
                p->PreKick();
                Frames(10);
                b->HitCap();
                m_contacts = {};
                if (punch)
                    p->Punch(aim.y, false, false);
                else
                    p->Kick(aim.y, false, false);
                PlayUntilIdle(*p);
                bool capHit = false;
                for (eng::GameObject* o : m_contacts.caps)
                    capHit = capHit || o->transform().IsChildOf(&go->transform());
                EXPECT_TRUE(capHit) << row << ": cap at " << aim.y << ", " << glm::length(away) << " ahead ("
                                    << State(*p) << ")";
                EXPECT_FALSE(Has(m_contacts.bodies, b->m_bodyRgBody.Get())) << row;
                ++played;
                eng::Engine::ResetAll();
                ASSERT_TRUE(eng::Physics::LoadSettings());
                m_contacts = {};
            }
        }
    }
    EXPECT_GT(played, 30);
}

} // namespace
} // namespace playertest
