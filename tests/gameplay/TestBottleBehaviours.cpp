/*
 * Steps bottles and plain objects through sliding in, sliding out, hiding and swapping, then
 * through the locks between bottles that rest on each other. The slide tests build an object while
 * it is inactive, trigger a move and run frames until it rests, comparing positions along the way.
 * The level tests gather bottles under one root and ask its level entity which are locked before
 * and after a removal. Offsets and companions are assigned before activation or SetUp, and a
 * dependent is marked removed before the level is told that its support was hit.
 */
#include "ObjectsTestSupport.h"

#include "engine/physics/Collider.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/objects/TqBottleBehaviourHideOnIn.h"
#include "gameplay/objects/TqBottleBehaviourInOut.h"
#include "gameplay/objects/TqBottleBehaviourShowOnOut.h"
#include "gameplay/objects/TqBottleBridge.h"
#include "gameplay/objects/TqDependBottles.h"

namespace {

using eng::RigidbodyConstraints;
using objtest::ObjectsTest;

class BehaviourTest : public ObjectsTest {
protected:
    // An object at `pos` whose slide behaviour is created with the given offsets.
    static TqBottleBehaviourInOut* MakeSlider(const glm::vec3& pos, const glm::vec3& in, const glm::vec3& out)
    {
        eng::GameObject* go = eng::GameObject::Create("Slider");
        go->transform().SetLocalPosition(pos);
        // The object is switched off while the component is added, so the offsets are already in
        // place when activation records the resting position and applies the in offset. Adding the
        // component to an active object would start it with its default offsets.
        go->SetActive(false);
        auto* b = go->AddComponent<TqBottleBehaviourInOut>();
        b->m_inDir = in;
        b->m_outDir = out;
        go->SetActive(true);
        return b;
    }
    // Frames until the object stops moving (or hides); the frame count.
    static int RunUntilStill(eng::Transform& t, int limit = 300)
    {
        glm::vec3 last = t.localPosition();
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            // The comparison is exact, so a move counts as finished on the first frame that
            // changes nothing. An object that has not begun to move also matches and gives 1, so
            // callers must start the slide first and it must move within one frame. An object that
            // never settles gives the limit.
            if (!t.gameObject().activeSelf() || t.localPosition() == last)
                return i;
            last = t.localPosition();
        }
        return limit;
    }
};

TEST_F(BehaviourTest, SlideInWaitsOffItsSpotAndEndsExactlyOnIt)
{
    const glm::vec3 rest(1.0f, 0.5f, 2.0f);
    TqBottleBehaviourInOut* b = MakeSlider(rest, glm::vec3(0.0f, 0.0f, 3.0f), glm::vec3(0.0f));
    EXPECT_EQ(b->m_orgPos, rest);
    // Activation alone puts the object at its start: a rest z of 2 plus an offset of 3 gives 5,
    // while m_orgPos keeps the 2.
    EXPECT_EQ(b->transform().localPosition(), rest + glm::vec3(0.0f, 0.0f, 3.0f));
    Frames(10);
    EXPECT_EQ(b->transform().localPosition(), rest + glm::vec3(0.0f, 0.0f, 3.0f)) << "waits until activated";

    b->MovIn();
    Frames(1);
    const float firstStep = b->transform().localPosition().z;
    EXPECT_LT(firstStep, rest.z + 3.0f);
    const int frames = RunUntilStill(b->transform());
    // Exact equality is intended here: smoothing by itself would stop just short, so the slide in
    // has to finish by placing the object on its recorded position.
    EXPECT_EQ(b->transform().localPosition(), rest);
    EXPECT_LT(frames, 60) << "a 0.1 s smoothing arrives quickly";
}

TEST_F(BehaviourTest, ShortInOffsetsDoNothing)
{
    const glm::vec3 rest(0.5f, 0.0f, 0.0f);
    TqBottleBehaviourInOut* b = MakeSlider(rest, glm::vec3(0.1f, 0.0f, 0.0f), glm::vec3(0.0f));
    EXPECT_EQ(b->transform().localPosition(), rest);
    // Moving the object one unit away first makes the check meaningful, because a slide back to
    // the resting place would now show. An in offset of length 0.1 counts as no slide at all.
    b->transform().SetLocalPosition(rest + glm::vec3(1.0f, 0.0f, 0.0f));
    b->MovIn();
    Frames(30);
    EXPECT_EQ(b->transform().localPosition(), rest + glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST_F(BehaviourTest, SlideOutHidesWhereItArrives)
{
    TqBottleBehaviourInOut* b = MakeSlider(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f, -3.0f, 0.0f));
    b->MovOut();
    EXPECT_EQ(b->transform().localPosition(), glm::vec3(0.0f)) << "starts on a later frame";
    RunUntilStill(b->transform());
    // RunUntilStill also stops when the object hides, so this check tells an arrival from a slide
    // that merely stalled or reached the limit.
    EXPECT_FALSE(b->gameObject().activeSelf());
    const glm::vec3 goal(0.0f, -3.0f, 0.0f);
    EXPECT_LT(glm::distance(b->transform().localPosition(), goal), 0.1f);
    EXPECT_NE(b->transform().localPosition(), goal) << "not snapped onto the goal";

    // A zero out offset must leave the object visible. Hiding belongs to the end of a slide, and
    // here there is none.
    TqBottleBehaviourInOut* none = MakeSlider(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f));
    none->MovOut();
    Frames(30);
    EXPECT_TRUE(none->gameObject().activeSelf());
}

TEST_F(BehaviourTest, BottleMovesOutFrozenWithItsCollidersOff)
{
    TqBottle* b = MakeBottle("B");
    // Off again while the slide behaviour is added, so that m_outDir is known when the bottle
    // wakes. SetUp follows activation and precedes MovOut.
    b->gameObject().SetActive(false);
    auto* inOut = b->gameObject().AddComponent<TqBottleBehaviourInOut>();
    inOut->m_outDir = glm::vec3(0.0f, -2.0f, 0.0f);
    b->gameObject().SetActive(true);
    b->SetUp();
    b->MovOut();
    EXPECT_TRUE(b->m_isBottleFreeze);
    EXPECT_EQ(b->m_bodyRgBody->constraints(), static_cast<RigidbodyConstraints>(122));
    // The colliders are checked before a frame has run, so MovOut itself must switch them off.
    // Otherwise the leaving bottle could still knock its neighbours during the slide.
    for (eng::Collider* c : b->gameObject().GetComponentsInChildren<eng::Collider>())
        EXPECT_FALSE(c->enabled()) << c->gameObject().name();
    RunUntilStill(b->transform());
    EXPECT_FALSE(b->gameObject().activeSelf());
}

TEST_F(BehaviourTest, CompanionsHideOnInAndSwapOnOut)
{
    TqBottle* b = MakeBottle("B");
    eng::GameObject* part = eng::GameObject::Create("Wrapper", &b->transform());
    eng::GameObject* companion = eng::GameObject::Create("Companion");
    companion->SetActive(false);
    b->gameObject().AddComponent<TqBottleBehaviourHideOnIn>()->m_obj = part;
    b->gameObject().AddComponent<TqBottleBehaviourShowOnOut>()->m_obj = companion;
    b->SetUp();

    // Bringing the bottle into play hides its child part but leaves the bottle itself active.
    b->ActiveCap();
    EXPECT_FALSE(part->activeSelf());
    EXPECT_TRUE(b->gameObject().activeSelf());
    // This bottle has no slide behaviour, so there is nothing to wait for: it must hide and reveal
    // the companion within the call, as no frames run before the checks.
    b->MovOut();
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_TRUE(companion->activeSelf());
}

class DependencyTest : public ObjectsTest {
protected:
    // A fixed layout of the given bottles, with its level entity created over them.
    TqLevelEntity* MakeLevel(const std::vector<TqBottle*>& bottles)
    {
        eng::GameObject* root = eng::GameObject::Create("Level1");
        // The root stays inactive until the bottles are its children and the entity is attached,
        // so the entity wakes with the whole layout below it.
        root->SetActive(false);
        for (TqBottle* b : bottles)
            b->transform().SetParent(&root->transform(), true);
        auto* level = root->AddComponent<TqLevelEntity>();
        root->SetActive(true);
        return level;
    }
};

TEST_F(DependencyTest, ABottleIsLockedWhileTheOneThatDependsOnItStands)
{
    MakeGround();
    TqBottle* base = MakeBottle("Base", 0.0f);
    TqBottle* top = MakeBottle("Top", 1.0f);
    // The list sits on the dependent and names its supports. Top lists Base, so it is Base that
    // gets locked, while Top stays free.
    top->gameObject().AddComponent<TqDependBottles>()->m_list.emplace_back(base);
    TqLevelEntity* level = MakeLevel({base, top});
    for (TqBottle* b : {base, top})
        b->SetUp();
    ASSERT_TRUE(top->m_dependBottles);
    EXPECT_TRUE(top->m_dependBottles->Contains(base));
    EXPECT_FALSE(top->m_dependBottles->Contains(top));
    EXPECT_FALSE(top->m_dependBottles->Contains(nullptr));

    EXPECT_TRUE(level->CheckDepend(base));
    EXPECT_FALSE(level->CheckDepend(top));
    // The lock is worked out from the dependent's state: marking Top as removed frees Base,
    // although Top still holds its list at this point.
    top->SetRemoved();
    EXPECT_FALSE(level->CheckDepend(base)) << "released once the dependent cap is off";

    // Knocking the base's cap off releases the removed dependent once: it falls freely.
    const glm::vec3 vel(0.0f, 0.0f, 10.0f);
    level->OnDependRemoved(base, vel);
    // The level clears the dependent's link as it releases it, which keeps a later hit on another
    // support from releasing it again.
    EXPECT_FALSE(top->m_dependBottles);
    EXPECT_FALSE(top->m_bodyRgBody->isKinematic());
    EXPECT_GT(top->m_bodyRgBody->angularVelocity().z, 0.0f);
    Frames(10);
    // The point lies 0.8 up the body's own axis and starts at z 0, so a positive z measures how
    // far the bottle leans.
    EXPECT_GT(top->m_bodyRgBody->transform().TransformPoint(glm::vec3(0.0f, 0.8f, 0.0f)).z, 1e-3f) << "tips along the kick";
}

TEST_F(DependencyTest, ReleasingABottleOnAPlankPushesTheBridge)
{
    MakeGround();
    TqBottle* left = MakeBottle("Left", -1.0f);
    TqBottle* right = MakeBottle("Right", 1.0f);
    eng::GameObject* plank = eng::GameObject::Create("Plank");
    plank->transform().SetPosition(glm::vec3(0.0f, 0.9f, 0.0f));
    auto* bridge = plank->AddComponent<TqBottleBridge>();
    bridge->m_rgBody = AddBody(plank, 2.0f, false);
    bridge->m_rgBody->SetConstraints(RigidbodyConstraints::FreezeAll);
    bridge->m_collider = plank->AddComponent<eng::BoxCollider>();
    // A thickness of 0.12 centred at height 0.9 puts the upper face at 0.96, where Top is placed.
    // The length of 2.4 reaches from -1.2 to 1.2 and so covers both supports at -1 and 1.
    static_cast<eng::BoxCollider*>(bridge->m_collider.Get())->SetSize(glm::vec3(2.4f, 0.12f, 0.5f));
    TqBottle* top = MakeBottle("Top", 0.0f);
    top->transform().SetPosition(glm::vec3(0.0f, 0.96f, 0.0f));
    auto* depend = top->gameObject().AddComponent<TqDependBottles>();
    depend->m_list = {left, right};
    depend->m_bridge = bridge;
    TqLevelEntity* level = MakeLevel({left, right, top});
    for (TqBottle* b : {left, right, top}) {
        b->SetUp();
        b->OnGameStart();
    }
    // Half a second of physics would let an unfrozen plank sag or shift, so an unchanged height
    // shows that the constraints hold it.
    Frames(30);
    EXPECT_NEAR(plank->transform().position().y, 0.9f, 1e-4f) << "held until pushed";
    EXPECT_TRUE(level->CheckDepend(left));
    EXPECT_TRUE(level->CheckDepend(right));

    top->SetRemoved();
    // Hitting one of the two supports is enough: the plank's constraints are lifted inside the
    // call, and its speed is read after two frames.
    level->OnDependRemoved(left, glm::vec3(0.0f, 0.0f, 6.0f));
    EXPECT_EQ(bridge->m_rgBody->constraints(), RigidbodyConstraints::None);
    Frames(2);
    EXPECT_GT(bridge->m_rgBody->velocity().z, 0.5f) << "the plank is shoved along the kick";
    level->OnDependRemoved(right, glm::vec3(0.0f, 0.0f, 6.0f));
    EXPECT_FALSE(top->m_dependBottles) << "released once only";
}

TEST_F(DependencyTest, BridgePushNeedsABridge)
{
    eng::GameObject* go = eng::GameObject::Create("X");
    auto* depend = go->AddComponent<TqDependBottles>();
    // The dependency has no bridge assigned, so the call must return early. The test passes here
    // simply by getting past it.
    depend->PushBridge(glm::vec3(1.0f)); // nothing to push: no fault
    eng::GameObject* plank = eng::GameObject::Create("Plank");
    auto* bridge = plank->AddComponent<TqBottleBridge>();
    bridge->Push(); // no body yet
    EXPECT_FLOAT_EQ(bridge->m_offset, 0.3141247f);
    bridge->m_rgBody = AddBody(plank, 1.0f, false);
    bridge->m_rgBody->SetConstraints(RigidbodyConstraints::FreezeAll);
    // The same call that did nothing without a body now lifts the constraints, so the body is
    // looked up at push time.
    bridge->Push();
    EXPECT_EQ(bridge->m_rgBody->constraints(), RigidbodyConstraints::None);
}

} // namespace
