#include "ObjectsTestSupport.h"

#include "app/PzAudioManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullBackend.h"
#include "engine/audio/SoundBank.h"
#include "gameplay/objects/TqBottleBehaviourInOut.h"
#include "gameplay/objects/TqBottleBridge.h"
#include "gameplay/objects/TqBottleSkin.h"
#include "gameplay/objects/TqDependBottles.h"
#include "gameplay/objects/TqObjSound.h"
#include "gameplay/objects/TqObjView.h"
#include "gameplay/objects/TqRandomObjView.h"
#include "gameplay/objects/TqSpecialObj.h"

namespace {

using eng::RigidbodyConstraints;
using objtest::ObjectsTest;

// The constraint value SetBottleFreeze(true) is expected to put on body and cap when the bottle
// had no constraints before.
constexpr auto UPRIGHT = static_cast<RigidbodyConstraints>(122);

class BottleTest : public ObjectsTest {};

// Adds a skin switcher with `count` skin objects below the bottle's body.
TqBottleSkin* AddSkins(TqBottle* b, int count)
{
    eng::GameObject* holder = eng::GameObject::Create("Skins", &b->m_bodyRgBody->transform());
    auto* skin = holder->AddComponent<TqBottleSkin>();
    // New objects start active, so all the skins are shown until SetSkin picks one. The checks
    // that special objects keep all 12 rely on this.
    for (int i = 0; i < count; ++i)
        skin->m_skins.emplace_back(eng::GameObject::Create("Skin" + std::to_string(i), &holder->transform()));
    return skin;
}

// Reads each skin's own flag, so the result does not depend on whether the holder or the bottle is
// active.
std::vector<int> ShownSkins(const TqBottleSkin* skin)
{
    std::vector<int> shown;
    for (size_t i = 0; i < skin->m_skins.size(); ++i)
        if (skin->m_skins[i]->activeSelf())
            shown.push_back(static_cast<int>(i));
    return shown;
}

TEST_F(BottleTest, SetUpHoldsTheBottleUntilPlayStartsThenItStands)
{
    MakeGround();
    TqBottle* b = MakeBottle("B");
    auto* depend = b->gameObject().AddComponent<TqDependBottles>();
    // Set by hand to look like a bottle that has been used before, so the test can see SetUp clear
    // it.
    b->m_isActivate = true;
    b->SetUp();
    EXPECT_FALSE(b->m_isActivate);
    EXPECT_EQ(b->m_dependBottles.Get(), depend);
    EXPECT_TRUE(b->m_bodyRgBody->isKinematic());
    EXPECT_TRUE(b->m_capRgBody->isKinematic());
    EXPECT_FALSE(b->m_shouldPunch);

    b->OnGameStart();
    EXPECT_FALSE(b->m_bodyRgBody->isKinematic());
    EXPECT_FALSE(b->m_capRgBody->isKinematic());
    Frames(120);
    // A dot product of 0.999 allows a lean of about 2.5 degrees, enough for settling but not for a
    // bottle that is tipping over.
    EXPECT_GT(glm::dot(b->m_bodyRgBody->transform().up(), glm::vec3(0, 1, 0)), 0.999f) << "the bottle stands";
    EXPECT_NEAR(b->m_capRgBody->position().y, 0.8f, 0.02f) << "the cap stays on";
}

TEST_F(BottleTest, SpecialObjectsKeepTheirPhysicsAtSetUpAndPlayStart)
{
    auto* s = MakeBottle<TqSpecialObj>("S");
    s->SetUp();
    s->OnGameStart();
    EXPECT_FALSE(s->m_bodyRgBody->isKinematic());
    EXPECT_FALSE(s->m_capRgBody->isKinematic());
    EXPECT_FALSE(s->IsBottle());
}

TEST_F(BottleTest, TakesTheSelectedSkinBottlesOnly)
{
    TqBottle* b = MakeBottle("B");
    // Twelve skins make 0 to 11 the valid ids, so 12 further down is the first one out of range.
    TqBottleSkin* skin = AddSkins(b, 12);
    auto* s = MakeBottle<TqSpecialObj>("S", 1.0f);
    TqBottleSkin* specialSkin = AddSkins(s, 12);
    // Validate collects the skin switchers into m_skins, so it has to run before SetUp can apply a
    // skin to them.
    ASSERT_TRUE(b->Validate());
    ASSERT_TRUE(s->Validate());
    ASSERT_EQ(b->m_skins.size(), 1u);

    b->SetUp();
    s->SetUp();
    EXPECT_EQ(ShownSkins(skin), std::vector<int>{0}) << "skin 0 for a fresh install";
    EXPECT_EQ(b->m_currSkin, 0);
    EXPECT_EQ(ShownSkins(specialSkin).size(), 12u) << "special objects have no skins";

    UserData::SetCurrentBottle(7);
    // A changed selection reaches the bottles during the next frame, not inside the UserData call.
    Frames(1);
    EXPECT_EQ(ShownSkins(skin), std::vector<int>{7});
    // The special object records the new id like a bottle does, but leaves its skin objects
    // untouched.
    EXPECT_EQ(s->m_currSkin, 7);
    EXPECT_EQ(ShownSkins(specialSkin).size(), 12u);

    UserData::SetCurrentBottle(12); // out of range: the shown skin stays
    Frames(1);
    EXPECT_EQ(ShownSkins(skin), std::vector<int>{7});
}

TEST_F(BottleTest, SkinSwitcherIgnoresBadAndRepeatedIds)
{
    TqBottle* b = MakeBottle("B");
    TqBottleSkin* skin = AddSkins(b, 3);
    skin->SetSkin(1);
    EXPECT_EQ(ShownSkins(skin), std::vector<int>{1});
    // With three skins the valid ids are 0 to 2, so these lie just below, just above and far above
    // the range.
    for (int id : {-1, 3, 99}) {
        skin->SetSkin(id);
        EXPECT_EQ(skin->m_currID, 1) << id;
        EXPECT_EQ(ShownSkins(skin), std::vector<int>{1}) << id;
    }
    // Showing a second skin by hand reveals whether SetSkin rewrites the flags: had the repeated
    // id been applied again, skin 0 would be hidden.
    skin->m_skins[0]->SetActive(true);
    skin->SetSkin(1); // the current id: nothing is touched
    EXPECT_EQ(ShownSkins(skin), (std::vector<int>{0, 1}));
}

TEST_F(BottleTest, ValidationGathersViewsAndSkinsOnce)
{
    TqBottle* b = MakeBottle("B");
    TqBottleSkin* skin = AddSkins(b, 2);
    skin->gameObject().SetActive(false); // hidden skins still belong to the bottle
    auto* view = b->gameObject().AddComponent<TqObjView>();
    auto* random = b->gameObject().AddComponent<TqRandomObjView>();
    EXPECT_TRUE(b->Validate());
    EXPECT_EQ(b->m_view.Get(), view);
    EXPECT_EQ(b->m_randomView.Get(), random);
    ASSERT_EQ(b->m_skins.size(), 1u);
    EXPECT_EQ(b->m_skins[0].Get(), skin);

    // Gathering happens only on the first call. With the reference cleared by hand, a second
    // Validate returns false and leaves it null instead of looking for the view again.
    b->m_view = nullptr;
    EXPECT_FALSE(b->Validate()) << "the switch was used up";
    EXPECT_FALSE(b->m_view);
}

TEST_F(BottleTest, ActiveCapRunsOnceAndSetsCapPhysicsByType)
{
    TqBottle* b = MakeBottle("B");
    auto* s = MakeBottle<TqSpecialObj>("S", 1.0f);
    // The list type is spelled out because b and s are pointers to different classes, from which
    // no common type would be deduced.
    for (TqBottle* x : std::initializer_list<TqBottle*>{b, s}) {
        x->SetUp();
        x->m_capRgBody->SetIsKinematic(x->IsBottle()); // the opposite of what ActiveCap sets
        x->ActiveCap();
        EXPECT_TRUE(x->m_isActivate);
        EXPECT_EQ(x->m_capRgBody->isKinematic(), !x->IsBottle()) << x->name();
    }

    // Once only: a second call neither slides the bottle in again nor restarts its sound.
    eng::GameObject* go = eng::GameObject::Create("C");
    // The object is put together while inactive, so the bottle wakes with the slide and sound
    // components already beside it.
    go->SetActive(false);
    auto* inOut = go->AddComponent<TqBottleBehaviourInOut>();
    inOut->m_inDir = glm::vec3(2.0f, 0.0f, 0.0f);
    auto* sound = go->AddComponent<TqObjSound>();
    auto* c = go->AddComponent<TqBottle>();
    go->SetActive(true);
    c->ActiveCap();
    EXPECT_TRUE(sound->m_isStarted);
    Frames(90);
    EXPECT_EQ(go->transform().localPosition(), glm::vec3(0.0f));
    // Moves the object away from its resting place and clears the sound flag, so a repeated slide
    // or sound start would show up in the checks below.
    go->transform().SetLocalPosition(glm::vec3(2.0f, 0.0f, 0.0f));
    sound->m_isStarted = false;
    c->ActiveCap();
    Frames(30);
    EXPECT_EQ(go->transform().localPosition(), glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(sound->m_isStarted);
}

TEST_F(BottleTest, ActiveReleasesBottlesOnlyOnALostLevel)
{
    struct Case {
        bool special;
        bool isLose;
        bool bodyKinematic;
        bool capKinematic;
    };
    // Columns are special, isLose, and then the expected kinematic state of body and cap. Only the
    // lost bottle has both released; a special object frees its body but keeps its cap held,
    // whatever isLose says.
    const Case cases[] = {
        {false, false, true, true},  // a bottle waits for its turn untouched
        {false, true, false, false}, // a lost level: it falls freely
        {true, false, false, true},  // special objects wake when they come next
        {true, true, false, true},
    };
    for (const Case& c : cases) {
        TqBottle* b = c.special ? MakeBottle<TqSpecialObj>("S") : MakeBottle("B");
        b->SetUp();
        b->DeActive();
        // Constraints and freeze flag are set by hand so that the release on a lost level has
        // something to clear.
        b->m_bodyRgBody->SetConstraints(UPRIGHT);
        b->m_isBottleFreeze = true;
        b->Active(c.isLose);
        EXPECT_EQ(b->m_bodyRgBody->isKinematic(), c.bodyKinematic) << c.special << c.isLose;
        EXPECT_EQ(b->m_capRgBody->isKinematic(), c.capKinematic) << c.special << c.isLose;
        if (!c.special && c.isLose) {
            EXPECT_EQ(b->m_bodyRgBody->constraints(), RigidbodyConstraints::None);
            EXPECT_FALSE(b->m_isBottleFreeze);
        }
        // All cases build at the same spot, so the object must be gone at once or the next one
        // would stand inside it.
        eng::DestroyImmediate(&b->gameObject());
    }
}

TEST_F(BottleTest, ALostLevelFreesTheBridgeAndFixesStaticBodies)
{
    TqBottle* b = MakeBottle("B", 0.0f, TqBottle::STATIC_MASS);
    eng::GameObject* plank = eng::GameObject::Create("Plank");
    auto* bridge = plank->AddComponent<TqBottleBridge>();
    // The plank starts fully frozen, so any loosening below must come from Active.
    bridge->m_rgBody = AddBody(plank, 2.0f, false);
    bridge->m_rgBody->SetConstraints(RigidbodyConstraints::FreezeAll);
    // The bottle reaches the bridge through this component, which SetUp looks up, so it has to be
    // added before that call.
    b->gameObject().AddComponent<TqDependBottles>()->m_bridge = bridge;
    b->SetUp();

    b->Active(false);
    EXPECT_EQ(bridge->m_rgBody->constraints(), RigidbodyConstraints::FreezeAll);
    b->Active(true);
    EXPECT_EQ(bridge->m_rgBody->constraints(), RigidbodyConstraints::None);
    EXPECT_TRUE(b->IsStaticObj());
    // The mass alone makes this object static. A lost level therefore freezes its body, where an
    // ordinary bottle would have its constraints removed.
    EXPECT_EQ(b->m_bodyRgBody->constraints(), RigidbodyConstraints::FreezeAll);
}

TEST_F(BottleTest, FreezingUprightLeavesConstrainedBodiesAlone)
{
    TqBottle* b = MakeBottle("B");
    b->SetBottleFreeze(true);
    EXPECT_TRUE(b->m_isBottleFreeze);
    EXPECT_EQ(b->m_bodyRgBody->constraints(), UPRIGHT);
    EXPECT_EQ(b->m_capRgBody->constraints(), UPRIGHT);
    b->SetBottleFreeze(false);
    EXPECT_EQ(b->m_bodyRgBody->constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(b->m_capRgBody->constraints(), RigidbodyConstraints::None);

    // A body that already carries a constraint makes the freeze back off as a whole: the body
    // keeps its value, and the cap gets nothing although it was free.
    const auto slide = static_cast<RigidbodyConstraints>(10);
    b->m_bodyRgBody->SetConstraints(slide);
    b->SetBottleFreeze(true);
    EXPECT_EQ(b->m_bodyRgBody->constraints(), slide);
    EXPECT_EQ(b->m_capRgBody->constraints(), RigidbodyConstraints::None);

    auto* s = MakeBottle<TqSpecialObj>("S", 1.0f);
    s->SetBottleFreeze(true);
    EXPECT_FALSE(s->m_isBottleFreeze);
    EXPECT_EQ(s->m_bodyRgBody->constraints(), RigidbodyConstraints::None);
}

class CapHitTest : public ObjectsTest {
protected:
    // A bottle standing on the ground, hit as the level does it, then PushCap.
    TqBottle* HitBottle(float velFactor, glm::vec2 range = {10.0f, 80.0f}, float mass = 1.0f, bool takeOut = false)
    {
        // The range and take-out flag are set before SetUp, and 20 frames let the bottle settle
        // before it is hit. A velFactor of 0 is a perfect hit and 1 a hit at the rim. No frame
        // runs after PushCap, so the caller decides how long to wait before measuring.
        MakeGround();
        TqBottle* b = MakeBottle("B", 0.0f, mass);
        b->m_fakeForceRange = range;
        b->m_takeOutWhenFinish = takeOut;
        b->SetUp();
        b->OnGameStart();
        b->ActiveCap();
        Frames(20);
        b->HitCap();
        EXPECT_TRUE(b->m_bodyRgBody->isKinematic()) << "the body waits for the foot";
        b->PushCap(glm::vec3(0.0f, 0.0f, 1.0f), velFactor);
        return b;
    }
    static float Shove(const TqBottle* b)
    {
        // Runs three frames and then reads the speed along z, the direction HitBottle pushes in.
        // Calling it moves the simulation on, so a second call would measure a later moment.
        Frames(3);
        return b->m_bodyRgBody->velocity().z;
    }
};

TEST_F(CapHitTest, CapFliesOffUpwardsWithASpin)
{
    // Even a perfect hit, which leaves the body standing, must send the cap off.
    TqBottle* b = HitBottle(0.0f);
    eng::Rigidbody& cap = *b->m_capRgBody;
    EXPECT_EQ(cap.transform().parent(), nullptr) << "the cap flies on its own";
    EXPECT_EQ(cap.constraints(), RigidbodyConstraints::None);
    // Read before any frame has run, so the spin must come from PushCap itself and be purely
    // around the vertical axis.
    const glm::vec3 spin = cap.angularVelocity();
    EXPECT_GT(spin.y, 0.0f);
    EXPECT_NEAR(spin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(spin.z, 0.0f, 1e-4f);

    const glm::vec3 start = cap.position();
    Frames(6);
    const glm::vec3 v = cap.velocity();
    EXPECT_GT(cap.position().y - start.y, 0.2f);
    EXPECT_GT(v.y, 2.0f * std::abs(v.z)) << "mostly upwards, a little along the kick";
    EXPECT_GT(v.z, 0.0f);
    EXPECT_GT(cap.angularVelocity().y, 1.0f);
}

TEST_F(CapHitTest, PerfectOrDisabledHitsLeaveTheBodyStanding)
{
    struct Case {
        const char* what;
        float factor;
        glm::vec2 range;
        float mass;
        bool takeOut;
    };
    // Each row turns the shove off by a different route. The last three use factor 1, which does
    // shove an ordinary bottle, so there it is the small force range, the mass or the take-out
    // flag that holds the body.
    const Case cases[] = {
        {"perfect hit", 0.0f, {10, 80}, 1.0f, false},
        {"maximum below 1", 1.0f, {0.2f, 0.5f}, 1.0f, false},
        {"static body", 1.0f, {10, 80}, TqBottle::STATIC_MASS, false},
        {"taken out by the hand", 1.0f, {10, 80}, 1.0f, true},
    };
    for (const Case& c : cases) {
        TqBottle* b = HitBottle(c.factor, c.range, c.mass, c.takeOut);
        const glm::vec3 before = b->m_bodyRgBody->position();
        Frames(10);
        EXPECT_TRUE(b->m_bodyRgBody->isKinematic()) << c.what;
        EXPECT_LT(glm::distance(b->m_bodyRgBody->position(), before), 1e-4f) << c.what;
        // HitBottle builds its own ground and bottle, so each case needs an empty scene. The
        // pointer b is invalid after this, and the physics settings are loaded again so that all
        // cases run under the same ones.
        eng::Engine::ResetAll();
        ASSERT_TRUE(eng::Physics::LoadSettings());
    }
}

TEST_F(CapHitTest, OffCentreHitsShoveTheBodyByTheDistanceFactor)
{
    TqBottle* rim = HitBottle(1.0f);
    EXPECT_FALSE(rim->m_bodyRgBody->isKinematic());
    // Measured before the reset below, which destroys the rim bottle.
    const float rimShove = Shove(rim);
    eng::Engine::ResetAll();
    ASSERT_TRUE(eng::Physics::LoadSettings());
    const float nearShove = Shove(HitBottle(0.2f));
    EXPECT_GT(nearShove, 0.05f);
    // The factor is five times larger, 1.0 against 0.2, but the test only asks for more than
    // double the speed, not for proportional growth.
    EXPECT_GT(rimShove, nearShove * 2.0f) << "rim " << rimShove << " near " << nearShove;
}

TEST_F(BottleTest, BodyStrikePushesTheBodyUnlessStatic)
{
    MakeGround();
    TqBottle* b = MakeBottle("B");
    // Placed two units to the side so that the bottles do not touch when one of them tips.
    TqBottle* st = MakeBottle("Static", 2.0f, TqBottle::STATIC_MASS);
    for (TqBottle* x : {b, st}) {
        x->SetUp();
        x->OnGameStart();
    }
    Frames(20);
    const glm::vec3 staticStart = st->m_bodyRgBody->position();
    for (TqBottle* x : {b, st}) {
        x->HitCap();
        x->PushBottle(glm::vec3(0.0f, 0.0f, 30.0f), x->m_aimTarget->position(), glm::vec3(0.0f));
        EXPECT_FALSE(x->m_bodyRgBody->isKinematic());
    }
    // The static body is no longer kinematic after the push, so its constraints are what keep it
    // in place.
    EXPECT_EQ(st->m_bodyRgBody->constraints(), RigidbodyConstraints::FreezeAll);
    Frames(10);
    // Struck high, the bottle tips along the kick (its base may slip back).
    EXPECT_GT(b->m_bodyRgBody->transform().TransformPoint(glm::vec3(0.0f, 0.8f, 0.0f)).z, 0.05f);
    EXPECT_LT(glm::distance(st->m_bodyRgBody->position(), staticStart), 1e-4f);
}

TEST_F(BottleTest, FootPushesKnockCapUpAndBodyAway)
{
    TqBottle* b = MakeBottle("B");
    // Constrained first, so that the check below can see PushBottle remove the constraints.
    b->m_bodyRgBody->SetConstraints(UPRIGHT);
    eng::GameObject* foot = eng::GameObject::Create("Foot");
    // The foot stands at z -1, behind the bottle at the origin, so its push has to send the body
    // towards positive z.
    foot->transform().SetPosition(glm::vec3(0.0f, 0.4f, -1.0f));
    b->PushCap(&foot->transform());
    b->PushBottle(&foot->transform());
    EXPECT_EQ(b->m_capRgBody->transform().parent(), nullptr);
    EXPECT_EQ(b->m_bodyRgBody->constraints(), RigidbodyConstraints::None);
    Frames(2);
    EXPECT_GT(b->m_capRgBody->velocity().y, 5.0f);
    EXPECT_GT(b->m_bodyRgBody->velocity().z, 3.0f);
}

TEST_F(BottleTest, ContainsPointAcceptsTheEnlargedBoundsOnScreen)
{
    eng::Camera* cam = MakeCamera();
    TqBottle* b = MakeBottle("B");
    b->DeActive();
    // Renderer bounds: x in [-0.15, 0.15], y in [0, 0.8]; the aim point is at depth 0.
    struct Case {
        glm::vec3 world;
        bool inside;
    };
    // The bounds are widened by a small margin. To the side, 0.205 still counts and 0.22 does not,
    // so the margin lies between 0.055 and 0.07; at the top, 0.855 is accepted and 0.875 refused,
    // which puts it between 0.055 and 0.075.
    const Case cases[] = {
        {{0.0f, 0.4f, 0.0f}, true},     {{0.205f, 0.4f, 0.0f}, true},  {{-0.205f, 0.4f, 0.0f}, true},
        {{0.0f, 0.855f, 0.0f}, true},   {{0.22f, 0.4f, 0.0f}, false},  {{0.0f, -0.07f, 0.0f}, false},
        {{0.0f, 0.875f, 0.0f}, false},  {{1.0f, 0.4f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        // ContainsPoint works in screen pixels, so the world points are projected first. The two
        // overloads must agree on every case.
        const glm::vec3 screen = cam->WorldToScreenPoint(c.world);
        EXPECT_EQ(b->ContainsPoint(screen), c.inside) << c.world.x << ", " << c.world.y;
        EXPECT_EQ(b->ContainsPoint(glm::vec2(screen)), c.inside);
    }
    // Without a renderer there are no bounds to test, so even a point in the middle of the bottle
    // is refused.
    b->m_renderer = nullptr;
    EXPECT_FALSE(b->ContainsPoint(cam->WorldToScreenPoint(glm::vec3(0.0f, 0.4f, 0.0f))));
}

TEST_F(BottleTest, StandMarkerFollowsTheCapOnTheGroundUntilRemoved)
{
    TqBottle* b = MakeBottle("B");
    b->DeActive();
    eng::Transform* holder = b->m_playerPosMarker->parent();
    b->m_capRgBody->transform().SetPosition(glm::vec3(0.3f, 0.9f, 0.2f));
    Frames(1);
    EXPECT_LT(glm::distance(holder->position(), glm::vec3(0.3f, 0.0f, 0.2f)), 1e-5f);
    EXPECT_LT(glm::distance(b->m_playerPosMarker->position(), glm::vec3(0.3f, 0.0f, -0.8f)), 1e-5f);
    // The cap stays: the spot is not written again, but one moved by anything else is put back.
    const uint32_t version = holder->version();
    Frames(2);
    EXPECT_EQ(holder->version(), version);
    holder->SetPosition(glm::vec3(5.0f, 0.0f, 5.0f));
    Frames(1);
    EXPECT_LT(glm::distance(holder->position(), glm::vec3(0.3f, 0.0f, 0.2f)), 1e-5f);
    b->SetRemoved();
    b->m_capRgBody->transform().SetPosition(glm::vec3(-1.0f, 2.0f, 0.0f));
    Frames(1);
    EXPECT_LT(glm::distance(holder->position(), glm::vec3(0.3f, 0.0f, 0.2f)), 1e-5f);
}

// Where the character stands is where the bottle stood at rest: a cap knocked loose, or
// one still moving, does not take the spot along; a seated cap at rest does.
TEST_F(BottleTest, StandSpotStaysWhereTheBottleStoodWhileItsCapIsLooseOrMoving)
{
    TqBottle* b = MakeBottle("B");
    b->SetUp(); // records the cap's place on the body
    eng::Transform* holder = b->m_playerPosMarker->parent();
    Frames(1);
    const glm::vec3 rest = holder->position();
    EXPECT_TRUE(b->IsCapSeated());

    b->m_capRgBody->transform().SetPosition(glm::vec3(0.6f, 0.1f, 0.3f)); // rolled away
    Frames(1);
    EXPECT_FALSE(b->IsCapSeated());
    EXPECT_LT(glm::distance(holder->position(), rest), 1e-5f);

    // Bottle and cap moved together (a slide-in): seated again, the spot follows.
    b->transform().SetPosition(glm::vec3(0.4f, 0.0f, 0.0f));
    b->m_capRgBody->transform().SetLocalPosition(glm::vec3(0.0f, 0.8f, 0.0f));
    Frames(1);
    EXPECT_TRUE(b->IsCapSeated());
    EXPECT_LT(glm::distance(holder->position(), glm::vec3(0.4f, 0.0f, 0.0f)), 1e-4f);

    // A seated cap that still moves (the bottle slides or rocks) leaves the spot where
    // the bottle last stood still.
    b->m_capRgBody->SetIsKinematic(false);
    b->m_capRgBody->SetVelocity(glm::vec3(0.5f, 0.0f, 0.0f));
    for (eng::Rigidbody* rb : {b->m_bodyRgBody.Get(), b->m_capRgBody.Get()})
        rb->transform().SetPosition(rb->transform().position() + glm::vec3(0.4f, 0.0f, 0.0f));
    ASSERT_TRUE(b->IsCapSeated());
    b->Update();
    EXPECT_LT(glm::distance(holder->position(), glm::vec3(0.4f, 0.0f, 0.0f)), 1e-4f);
}

// The hold of the body for the foot is undone when no foot comes: the body gets back
// what it had.
TEST_F(BottleTest, CancellingTheHitHoldGivesTheBodyBackItsPhysics)
{
    TqBottle* b = MakeBottle("B");
    b->m_bodyRgBody->SetIsKinematic(false);
    b->HitCap();
    EXPECT_TRUE(b->m_bodyRgBody->isKinematic());
    b->HitCap(); // twice: still what it had before the first
    b->CancelHitCap();
    EXPECT_FALSE(b->m_bodyRgBody->isKinematic());
    b->m_bodyRgBody->SetIsKinematic(true); // a kinematic one (INFI) stays kinematic
    b->HitCap();
    b->CancelHitCap();
    EXPECT_TRUE(b->m_bodyRgBody->isKinematic());
    b->CancelHitCap(); // no hold: nothing changes
    EXPECT_TRUE(b->m_bodyRgBody->isKinematic());
}

TEST_F(BottleTest, SpecialPunchTargetsArePunchedTwoTimesInThree)
{
    TqBottle* b = MakeBottle("B");
    auto* s = MakeBottle<TqSpecialObj>("S", 1.0f);
    auto* k = MakeBottle<TqSpecialObj>("K", 2.0f);
    b->m_kState = TqPlayer::PUNCH;
    s->m_kState = TqPlayer::PUNCH;
    int bottle = 0, special = 0, kick = 0;
    const int runs = 3000;
    // SetUp draws the punch choice again each time, so it belongs inside the loop. Setting it up
    // once would count a single draw 3000 times.
    for (int i = 0; i < runs; ++i) {
        b->SetUp();
        s->SetUp();
        k->SetUp();
        bottle += b->ShouldPunch();
        special += s->ShouldPunch();
        kick += k->ShouldPunch();
    }
    EXPECT_EQ(bottle, 0);
    EXPECT_EQ(kick, 0);
    // About 2000 punches are expected in 3000 runs; the tolerance accepts roughly 1910 to 2090.
    EXPECT_NEAR(special / static_cast<double>(runs), 2.0 / 3.0, 0.03);
    // IsPunch does not follow the draw: it depends on the object being special and having the
    // PUNCH state, so it holds for s even when ShouldPunch said no.
    EXPECT_FALSE(b->IsPunch());
    EXPECT_TRUE(s->IsPunch());
    EXPECT_FALSE(k->IsPunch());
}

class BottleSoundTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        eng::SoundBank::Clear();
        eng::AudioSystem::Init(true);
        eng::AudioSystem::Null()->SetRecording(true);
        eng::GameObject* tpl = eng::LoadTemplate("Audio/AudioManager");
        ASSERT_NE(tpl, nullptr);
        eng::Instantiate(*tpl);
        Frames(1);
        Null().ClearRecord();
    }
    void TearDown() override
    {
        eng::AudioSystem::Shutdown();
        ObjectsTest::TearDown();
        eng::SoundBank::Clear();
    }
    static eng::NullBackend& Null() { return *eng::AudioSystem::Null(); }
    static std::vector<std::string> Played()
    {
        std::vector<std::string> out;
        for (const eng::PlayRecord& r : Null().record())
            out.push_back(r.clip + (r.loop ? "(loop)" : ""));
        return out;
    }
};

TEST_F(BottleSoundTest, CorrectKickPlaysItsSoundsAndStopsTheObjectSound)
{
    TqBottle* b = MakeBottle("B");
    auto* loop = b->gameObject().AddComponent<TqObjSound>();
    loop->m_sound = "Coins";
    loop->m_isLoop = true;
    b->m_correctSound = "CapPop01";
    b->m_impactSound = "BottleImpact01";
    b->SetUp();
    b->ActiveCap();
    // The second call must not start the loop again, so a single play and a single running loop
    // are expected.
    b->ActiveCap();
    EXPECT_EQ(Played(), std::vector<std::string>{"Coins(loop)"});
    ASSERT_EQ(Pz::PzAudioManager::instance()->loopAudios().size(), 1u);

    Null().ClearRecord();
    // A wrong kick plays nothing and leaves the object's loop running; only the correct one
    // further down stops it.
    b->OnKick(false);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(Pz::PzAudioManager::instance()->loopAudios().size(), 1u);
    b->OnKick(true);
    EXPECT_EQ(Played(), (std::vector<std::string>{"CapPop01", "BottleImpact01"}));
    EXPECT_TRUE(Pz::PzAudioManager::instance()->loopAudios().empty());

    Null().ClearRecord();
    // Clearing the id checks that OnKick skips the missing sound and still goes on to play the
    // impact.
    b->m_correctSound.clear();
    b->OnKick(true);
    EXPECT_EQ(Played(), std::vector<std::string>{"BottleImpact01"}) << "empty ids are skipped";
}

} // namespace
