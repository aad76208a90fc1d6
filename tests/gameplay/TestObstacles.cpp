#include "ObjectsTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "gameplay/level/TqCameraView.h"
#include "gameplay/objects/CameraSizeHelper.h"
#include "gameplay/objects/GlowEffect.h"
#include "gameplay/objects/TqFollowObj.h"
#include "gameplay/objects/TqHeavyObj.h"
#include "gameplay/objects/TqMatAnimTex.h"
#include "gameplay/objects/TqMovTest.h"
#include "gameplay/objects/TqObstacle.h"
#include "gameplay/objects/TqParticleHelper.h"
#include "gameplay/objects/TqSpecialObj.h"

#include <cmath>

namespace {

using eng::RigidbodyConstraints;
using objtest::ObjectsTest;
using Heavy = TqHeavyObj::Heavy;

class SpecialTest : public ObjectsTest {};

TEST_F(SpecialTest, HeavyClassesSetMassAndDrag)
{
    struct Case {
        Heavy type;
        float mass, drag, angularDrag;
        bool kinematic, isStatic;
    };
    // The Invalid row expects the body as MakeBottle left it: its mass of 3 stays. Only INFI makes
    // the body kinematic and the object static.
    const Case cases[] = {
        {Heavy::Lvl1, 100.0f, 0.05f, 0.05f, false, false},
        {Heavy::Lvl2, 1000.0f, 0.1f, 0.1f, false, false},
        {Heavy::Lvl3, 10000.0f, 0.15f, 0.2f, false, false},
        {Heavy::Lvl4, 1000000.0f, 0.2f, 0.3f, false, false},
        {Heavy::Lvl5, 100000000.0f, 0.3f, 0.5f, false, false},
        {Heavy::INFI, eng::INFINITY_F, 1.0f, 1.0f, true, true},
        {Heavy::Invalid, 3.0f, 0.0f, 0.05f, false, false},
    };
    for (const Case& c : cases) {
        TqBottle* b = MakeBottle("B", 0.0f, 3.0f);
        eng::GameObject& body = b->m_bodyRgBody->gameObject();
        // The body is switched off while the component is added, so m_hType is already set when
        // the component starts.
        body.SetActive(false);
        body.AddComponent<TqHeavyObj>()->m_hType = c.type;
        body.SetActive(true);
        Frames(1); // applied when the object starts
        const eng::Rigidbody& rb = *b->m_bodyRgBody;
        EXPECT_EQ(rb.mass(), c.mass) << static_cast<int>(c.type);
        EXPECT_FLOAT_EQ(rb.drag(), c.drag) << static_cast<int>(c.type);
        EXPECT_FLOAT_EQ(rb.angularDrag(), c.angularDrag) << static_cast<int>(c.type);
        EXPECT_EQ(rb.isKinematic(), c.kinematic) << static_cast<int>(c.type);
        // Gravity is the opposite of kinematic in each row: the INFI body loses it and the others
        // keep it.
        EXPECT_EQ(rb.useGravity(), !c.kinematic) << static_cast<int>(c.type);
        EXPECT_EQ(b->IsStaticObj(), c.isStatic) << static_cast<int>(c.type);
        eng::DestroyImmediate(&b->gameObject());
    }
}

TEST_F(SpecialTest, HeavyValuesApplyOncePerObjectAndNeedABody)
{
    eng::GameObject* bare = eng::GameObject::Create("Bare");
    auto* none = bare->AddComponent<TqHeavyObj>();
    none->m_hType = Heavy::Lvl3;
    Frames(1);
    // m_validate is a one-time switch. It is used up even when there is no Rigidbody to change,
    // and the missing body must not cause a crash.
    EXPECT_FALSE(none->m_validate) << "ran, with nothing to change";

    eng::GameObject* go = eng::GameObject::Create("Crate");
    eng::Rigidbody* rb = AddBody(go, 1.0f, false);
    auto* heavy = go->AddComponent<TqHeavyObj>();
    heavy->m_hType = Heavy::Lvl2;
    heavy->UpdateValues();
    EXPECT_EQ(rb->mass(), 1000.0f);
    // The first UpdateValues consumed the switch, so neither this second call nor the component's
    // own start in the next frame may apply Lvl4.
    heavy->m_hType = Heavy::Lvl4;
    heavy->UpdateValues();
    Frames(1);
    EXPECT_EQ(rb->mass(), 1000.0f) << "the switch was used up";
    // Setting the switch again is what lets a changed class take effect.
    heavy->m_validate = true;
    heavy->UpdateValues();
    EXPECT_EQ(rb->mass(), 1000000.0f);
}

TEST_F(SpecialTest, SpecialObjectSwapsItsLookOnTheKick)
{
    auto* s = MakeBottle<TqSpecialObj>("Chest");
    // Both looks start out active, so it is SetUp that has to hide the open one.
    eng::GameObject* closed = eng::GameObject::Create("Closed", &s->transform());
    eng::GameObject* open = eng::GameObject::Create("Open", &s->transform());
    s->m_obj = closed;
    s->m_correctObj = open;
    s->SetUp();
    EXPECT_FALSE(open->activeSelf());
    EXPECT_TRUE(closed->activeSelf());
    // A wrong kick leaves the closed look in place; only a correct one swaps the pair.
    s->OnKick(false);
    EXPECT_FALSE(open->activeSelf());
    EXPECT_TRUE(closed->activeSelf());
    s->OnKick(true);
    EXPECT_TRUE(open->activeSelf());
    EXPECT_FALSE(closed->activeSelf());
}

TEST_F(SpecialTest, ChestTemplateOpensOnACorrectKick)
{
    eng::GameObject* go = Spawn("ChestOpen");
    ASSERT_NE(go, nullptr);
    auto* s = go->GetComponent<TqSpecialObj>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->m_animator);
    s->SetUp();
    // The animator gets two frames to enter its first state before the state is read.
    Frames(2);
    EXPECT_TRUE(s->m_animator->GetCurrentAnimatorStateInfo(0).IsName("CLOSED"));
    eng::Transform* lid = go->transform().Find("Body/LidPivot");
    ASSERT_NE(lid, nullptr);
    s->OnKick(true);
    // Checked with no frame in between, so OnKick itself has to switch the state rather than leave
    // it to a later update.
    EXPECT_TRUE(s->m_animator->GetCurrentAnimatorStateInfo(0).IsName(TqSpecialObj::OPEN_STATE));
    Frames(40);
    // The quaternion takes w first, so (1, 0, 0, 0) is no rotation and the angle is the lid's full
    // swing from its unrotated pose. Forty frames give it two thirds of a second.
    EXPECT_GT(eng::Angle(lid->localRotation(), glm::quat(1, 0, 0, 0)), 90.0f) << "the lid swung open";
    EXPECT_TRUE(s->m_correctObj->activeSelf());
}

class ObstacleTest : public ObjectsTest {
protected:
    // Root (obstacle) / Body / CapHolder / {Cap, KingCap}, the aim point on the cap.
    TqObstacle* MakeObstacle()
    {
        // The slot stands away from the origin, so local and world positions differ and a slide
        // that mixed them up would not end at local zero.
        eng::GameObject* parent = eng::GameObject::Create("Slot");
        parent->transform().SetPosition(glm::vec3(0.0f, 0.0f, 2.0f));
        eng::GameObject* root = eng::GameObject::Create("Obstacle", &parent->transform());
        // Inactive until the component has its references. MovIn activates the obstacle itself;
        // the other tests do so by hand.
        root->SetActive(false);
        eng::GameObject* body = eng::GameObject::Create("Body", &root->transform());
        AddBody(body, 50.0f, true);
        body->AddComponent<eng::BoxCollider>()->SetSize(glm::vec3(0.4f, 1.0f, 0.4f));
        eng::GameObject* holder = eng::GameObject::Create("CapHolder", &body->transform());
        holder->transform().SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
        eng::GameObject* cap = eng::GameObject::Create("Cap", &holder->transform());
        // Placed off centre on purpose: the slide test expects x and y to be reset to 0 and z to
        // stay at 0.02.
        cap->transform().SetLocalPosition(glm::vec3(0.1f, 0.05f, 0.02f));
        AddBody(cap, 0.5f, true);
        cap->AddComponent<eng::BoxCollider>()->SetSize(glm::vec3(0.1f, 0.05f, 0.1f));
        eng::GameObject* king = eng::GameObject::Create("KingCap", &holder->transform());
        king->SetActive(false);
        AddBody(king, 0.5f, true);
        eng::GameObject* aim = eng::GameObject::Create("AimTarget", &cap->transform());
        auto* o = root->AddComponent<TqObstacle>();
        o->m_bottleBodyRig = body->GetComponent<eng::Rigidbody>();
        o->m_bottleCapRig = cap->GetComponent<eng::Rigidbody>();
        o->m_bottleCapKingRig = king->GetComponent<eng::Rigidbody>();
        o->m_aimTarget = &aim->transform();
        return o;
    }
};

TEST_F(ObstacleTest, SlidesInFromASideFrozenThenStands)
{
    int fromRight = 0;
    // The side is picked anew in each run. If both sides are equally likely, eight runs all
    // landing on one side happen in 2 of 256 cases, so the counts after the loop show that both
    // get used.
    for (int run = 0; run < 8; ++run) {
        TqObstacle* o = MakeObstacle();
        o->MovIn();
        EXPECT_TRUE(o->gameObject().activeSelf());
        const float x = o->transform().localPosition().x;
        ASSERT_EQ(std::abs(x), 4.0f);
        fromRight += x > 0.0f;
        // The hidden king cap is locked together with the other two bodies, so it is ready
        // whichever cap is shown.
        for (eng::Rigidbody* rb : {o->m_bottleBodyRig.Get(), o->m_bottleCapRig.Get(), o->m_bottleCapKingRig.Get()})
            EXPECT_EQ(rb->constraints(), static_cast<RigidbodyConstraints>(10));
        Frames(1);
        // Each frame keeps 0.675 of the remaining distance, so 4 becomes 2.7, then 1.8225, and so
        // on.
        EXPECT_FLOAT_EQ(o->transform().localPosition().x, x * 0.675f) << "a third of the way each frame";
        // Starts at 1 for the frame already run above. The limit of 60 ends the loop if the
        // obstacle does not arrive.
        int frames = 1;
        while (o->transform().localPosition() != glm::vec3(0.0f) && frames < 60) {
            Frames(1);
            ++frames;
        }
        // Shrinking by a factor alone would not reach zero in this time, so the exact match
        // depends on the final snap.
        EXPECT_EQ(o->transform().localPosition(), glm::vec3(0.0f));
        // After nine steps 0.116 is left, still over 0.1; after ten it is 0.079, and the eleventh
        // frame snaps to zero.
        EXPECT_EQ(frames, 11) << "ten steps from 4 to within 0.1, then the snap";
        for (eng::Rigidbody* rb : {o->m_bottleBodyRig.Get(), o->m_bottleCapRig.Get(), o->m_bottleCapKingRig.Get()})
            EXPECT_EQ(rb->constraints(), RigidbodyConstraints::None);
        // The cap began at (0.1, 0.05, 0.02) in its holder. Arriving centres it in x and y and
        // leaves z alone.
        EXPECT_EQ(o->m_bottleCapRig->transform().localPosition(), glm::vec3(0.0f, 0.0f, 0.02f));
        // Destroying the slot takes the obstacle with it, so the next run starts without
        // leftovers.
        eng::DestroyImmediate(o->transform().parent() ? &o->transform().parent()->gameObject() : &o->gameObject());
    }
    EXPECT_GT(fromRight, 0);
    EXPECT_LT(fromRight, 8);
}

TEST_F(ObstacleTest, SinksOutOnceAndRemovesItselfWithItsKingCap)
{
    TqObstacle* o = MakeObstacle();
    o->gameObject().SetActive(true);
    // These references turn empty on destruction, which lets the test watch both objects after the
    // obstacle has removed itself.
    eng::Ref<eng::GameObject> root(&o->gameObject());
    eng::Ref<eng::GameObject> king(&o->m_bottleCapKingRig->gameObject());
    king->transform().SetParent(nullptr, true); // a flown-off king cap goes too
    o->MoveOut();
    // The repeated call must change nothing: a second sink running beside the first would double
    // the speed measured below.
    o->MoveOut();
    EXPECT_TRUE(o->m_bottleBodyRig->isKinematic());
    // With its colliders off, the sinking obstacle no longer pushes or blocks anything.
    for (eng::Collider* c : o->gameObject().GetComponentsInChildren<eng::Collider>())
        EXPECT_FALSE(c->enabled());
    Frames(1);
    // The sink runs at 3.5 units a second, so one frame lowers the obstacle by 3.5 / 60 = 0.058.
    EXPECT_NEAR(o->transform().localPosition().y, -3.5f / 60.0f, 1e-5f) << "one sink, not two";
    Frames(60);
    // Still there after 61 frames and gone after 76, so the removal falls between about 1.02 and
    // 1.27 seconds.
    EXPECT_TRUE(root);
    Frames(15);
    EXPECT_FALSE(root);
    EXPECT_FALSE(king);
}

TEST_F(ObstacleTest, KingCapSwapsAndStrikesHandleTheBody)
{
    TqObstacle* o = MakeObstacle();
    o->gameObject().SetActive(true);
    o->SetKing(true);
    EXPECT_FALSE(o->m_bottleCapRig->gameObject().activeSelf());
    EXPECT_TRUE(o->m_bottleCapKingRig->gameObject().activeSelf());
    // The aim point has to sit on whichever cap is visible, at that cap's own origin, and it goes
    // back when the king cap is turned off.
    EXPECT_EQ(o->m_aimTarget->parent(), &o->m_bottleCapKingRig->transform());
    EXPECT_EQ(o->m_aimTarget->localPosition(), glm::vec3(0.0f));
    o->SetKing(false);
    EXPECT_EQ(o->m_aimTarget->parent(), &o->m_bottleCapRig->transform());

    eng::Rigidbody& body = *o->m_bottleBodyRig;
    // MakeObstacle builds the body kinematic; it has to be dynamic for its spin to matter.
    body.SetIsKinematic(false);
    body.SetAngularVelocity(glm::vec3(0.0f, 0.5f, 0.0f));
    o->ClampBody();
    EXPECT_FLOAT_EQ(body.angularDrag(), 0.35f);
    EXPECT_FLOAT_EQ(body.maxAngularVelocity(), 1.0f);
    // ClampBody turns the spin round: 0.5 going in comes out as -0.5, within the new limit of 1.
    EXPECT_NEAR(body.angularVelocity().y, -0.5f, 1e-5f);
    o->HitCap();
    // HitCap holds the body still by making it kinematic, with no spin left over.
    EXPECT_TRUE(body.isKinematic());
    EXPECT_FLOAT_EQ(body.angularDrag(), 0.25f);
    EXPECT_EQ(body.angularVelocity(), glm::vec3(0.0f));

    o->ReleaseAnim();
    // After the release the aim point hangs beside the body, under the obstacle's root, and no
    // longer follows either cap.
    EXPECT_EQ(o->m_aimTarget->parent(), body.transform().parent());

    // HitCap left the body kinematic, and a kinematic body does not respond to forces, so both
    // bodies are made dynamic before the pushes.
    body.SetIsKinematic(false);
    o->m_bottleCapRig->SetIsKinematic(false);
    eng::GameObject* foot = eng::GameObject::Create("Foot");
    // The foot stands one unit behind the body on z, so a push away from it has to point towards
    // positive z.
    foot->transform().SetPosition(body.position() + glm::vec3(0.0f, 0.0f, -1.0f));
    o->PushBottle(&foot->transform());
    o->PushCap(&foot->transform());
    EXPECT_FLOAT_EQ(body.angularDrag(), 0.05f);
    // The struck cap leaves the hierarchy, so it flies on its own instead of moving with the
    // obstacle.
    EXPECT_EQ(o->m_bottleCapRig->transform().parent(), nullptr);
    Frames(2);
    EXPECT_GT(body.velocity().z, 0.0f);
    EXPECT_GT(o->m_bottleCapRig->velocity().z, 1.0f);
}

class SmallComponentTest : public ObjectsTest {};

TEST_F(SmallComponentTest, FlipBookIndexFollowsTime)
{
    eng::GameObject* go = eng::GameObject::Create("Flip");
    auto* tex = go->AddComponent<TqMatAnimTex>();
    tex->m_textures = {"Textures/a", "Textures/b", "Textures/c"};
    struct Case {
        float t;
        int index;
    };
    // The rows fit a step of 0.025 seconds over three textures: 0.06 / 0.025 = 2.4 gives index 2,
    // and 0.11 / 0.025 = 4.4 gives step 4, which wraps to 1.
    for (const Case& c : {Case{0.0f, 0}, Case{0.024f, 0}, Case{0.06f, 2}, Case{0.11f, 1}, Case{1.0f, 1}})
        EXPECT_EQ(tex->IndexAt(c.t), c.index) << c.t;
    tex->m_deltaTime = 0.0f;
    // A step of zero would mean dividing by zero, so it yields -1 for no texture.
    EXPECT_EQ(tex->IndexAt(1.0f), -1);

    // The renderer's own material flips; the shared asset stays as it was.
    eng::GameObject* quad = eng::GameObject::Create("Quad");
    eng::MeshDef def;
    def.shape = "quad";
    quad->AddComponent<eng::MeshFilter>()->SetShape(def);
    auto* r = quad->AddComponent<eng::MeshRenderer>();
    const eng::MaterialPtr shared = std::make_shared<eng::Material>("Shared");
    r->SetSharedMaterial(shared);
    // Switched off so that the texture list is in place before the component wakes and takes its
    // own material.
    quad->SetActive(false);
    auto* flip = quad->AddComponent<TqMatAnimTex>();
    flip->m_textures = tex->m_textures;
    quad->SetActive(true);
    ASSERT_TRUE(flip->m_mat);
    Frames(4); // 4 / 60 s = 0.067 s: the third texture
    EXPECT_EQ(flip->m_mat->mainTexture(), "Textures/c");
    EXPECT_NE(flip->m_mat, shared);
    EXPECT_TRUE(shared->mainTexture().empty()) << "objects sharing the asset do not flip";
}

TEST_F(SmallComponentTest, CameraFieldOfViewFollowsTheAspect)
{
    eng::Camera* cam = MakeCamera();
    auto* helper = cam->gameObject().AddComponent<CameraSizeHelper>();
    struct Case {
        int w, h;
        float fov;
    };
    // The view widens towards 70 degrees on taller screens and narrows towards 55 on wider ones.
    // The rows past either end show that it stops there.
    const Case cases[] = {
        {900, 1600, 60.0f},  // 9 : 16, the base
        {900, 1950, 70.0f},  // 9 : 19.5, the tallest step
        {900, 2400, 70.0f},  // taller still: clamped
        {1200, 1600, 55.0f}, // 3 : 4
        {1600, 1600, 55.0f}, // wider still: clamped
    };
    for (const Case& c : cases) {
        eng::Screen::SetSize(c.w, c.h);
        Frames(1);
        EXPECT_NEAR(cam->fieldOfView(), c.fov, 0.01f) << c.w << "x" << c.h;
    }
    // Width over height of 0.5 lies 0.0625 below the base of 0.5625. That is 0.622 of the tall
    // range, so 6.22 of the 10 extra degrees are added and the result is about 66.22.
    EXPECT_NEAR(helper->FieldOfViewFor(0.5f), 60.0f + 0.0625f / 0.10044643f * 10.0f, 1e-3f);
    cam->SetFieldOfView(30.0f);
    Frames(1);
    EXPECT_EQ(cam->fieldOfView(), 30.0f) << "only a size change resizes";
    // ResetMe makes the helper work out the view again although the size is unchanged. The screen
    // is still square, so 55 returns.
    helper->ResetMe();
    Frames(1);
    EXPECT_NEAR(cam->fieldOfView(), 55.0f, 0.01f);
}

TEST_F(SmallComponentTest, BobFollowAndGlowMoveWithTime)
{
    eng::GameObject* bob = eng::GameObject::Create("Bob");
    bob->transform().SetLocalPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    bob->AddComponent<TqMovTest>();
    eng::GameObject* target = eng::GameObject::Create("Target");
    eng::GameObject* follower = eng::GameObject::Create("Follower");
    follower->AddComponent<TqFollowObj>()->m_followObj = &target->transform();
    eng::GameObject* glow = eng::GameObject::Create("Glow");
    glow->transform().SetLocalScale(glm::vec3(2.0f));
    auto* image = glow->AddComponent<eng::Image>();
    image->SetColor(glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
    glow->AddComponent<GlowEffect>();

    Frames(60);
    // The target moves only after the follower has been running, so the match below shows that it
    // tracks each frame and did not just copy a starting position.
    target->transform().SetPosition(glm::vec3(4.0f, 5.0f, 6.0f));
    Frames(1);
    // Read after the last frame, so the expected values use the same time the components saw.
    const float t = eng::Time::time;
    EXPECT_NEAR(bob->transform().localPosition().z, 3.0f + 0.25f * std::sin(t * eng::PI * 0.5f), 1e-5f);
    EXPECT_EQ(bob->transform().localPosition().x, 1.0f);
    EXPECT_EQ(follower->transform().position(), glm::vec3(4.0f, 5.0f, 6.0f));
    // One pulse takes two seconds. Alpha swings between 0.6 and 1.0, and the scale between 1.6 and
    // 2.0, since the object started at 2.
    const float pulse = std::sin(t * eng::PI);
    EXPECT_NEAR(image->color().a, 0.8f + 0.2f * pulse, 1e-5f);
    EXPECT_NEAR(image->color().g, 0.5f, 1e-6f);
    EXPECT_NEAR(glow->transform().localScale().x, 2.0f * (0.9f + 0.1f * pulse), 1e-5f);
    // The angle may read back as 315 where the formula gives -45. DeltaAngle treats those as
    // equal.
    EXPECT_NEAR(eng::DeltaAngle(glow->transform().localEulerAngles().z, -45.0f * t), 0.0f, 0.01f);
}

TEST_F(SmallComponentTest, ParticleHelperSizesTheBurstAndGathersItOnTheCoinMarker)
{
    eng::GameObject* rig = eng::GameObject::Create("CameraRig");
    rig->SetActive(false);
    auto* view = rig->AddComponent<TqCameraView>();
    eng::GameObject* coin = eng::GameObject::Create("Coin", &rig->transform());
    coin->transform().SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    view->m_coinMarker = &coin->transform();
    rig->SetActive(true);

    eng::GameObject* burst = eng::GameObject::Create("Burst");
    auto* ps = burst->AddComponent<eng::ParticleSystem>();
    ps->m_main.m_simulationSpace = eng::ParticleSimulationSpace::World;
    ps->m_main.m_startLifetime = {5.0f, 5.0f};
    auto* helper = burst->AddComponent<TqParticleHelper>();
    helper->SetMax(5);
    EXPECT_EQ(ps->m_main.m_maxParticles, 5);
    ps->Emit(20);
    EXPECT_EQ(helper->GetParticles().size(), 5u);

    Frames(10);
    for (const eng::Particle& p : helper->GetParticles())
        EXPECT_GT(glm::distance(p.m_position, glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f);
    Frames(25); // past half a second
    ASSERT_FALSE(helper->GetParticles().empty());
    for (const eng::Particle& p : helper->GetParticles()) {
        EXPECT_LT(glm::distance(p.m_position, glm::vec3(1.0f, 2.0f, 3.0f)), 0.2f);
        EXPECT_EQ(p.m_startColor, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    }
    burst->SetActive(false);
    burst->SetActive(true);
    EXPECT_EQ(helper->m_timer, 0.0f) << "each showing gathers half a second after it began";

    // The camera view of the last showing is gone: the next one gathers on the new view's marker.
    eng::Destroy(rig);
    eng::GameObject* rig2 = eng::GameObject::Create("CameraRig2");
    auto* view2 = rig2->AddComponent<TqCameraView>();
    eng::GameObject* coin2 = eng::GameObject::Create("Coin", &rig2->transform());
    coin2->transform().SetPosition(glm::vec3(-4.0f, 0.0f, 1.0f));
    view2->m_coinMarker = &coin2->transform();
    ps->Emit(5);
    Frames(35);
    ASSERT_FALSE(helper->GetParticles().empty());
    for (const eng::Particle& p : helper->GetParticles())
        EXPECT_LT(glm::distance(p.m_position, glm::vec3(-4.0f, 0.0f, 1.0f)), 0.2f);
}

} // namespace
