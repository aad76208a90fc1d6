// Contact events: who receives them, when they are sent at all, once per pair until
// the pair separates, fast limbs that must not pass a small trigger unnoticed, and the
// layer collision matrix.
#include "PhysicsTestSupport.h"

#include "engine/core/Reflect.h"

#include <algorithm>

using namespace eng;
using namespace phystest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

ENG_REGISTER_COMPONENT(phystest::ContactRecorder)

namespace {

class ContactTest : public PhysicsTest {
protected:
    // The numeric values appear in the failure text of the rules table: 0 static, 1 kinematic, 2
    // dynamic.
    enum class Kind { Static, Kinematic, Dynamic };
    // A recorded sphere of radius 0.5 that keeps still unless pushed.
    static GameObject* Sphere(const std::string& name, const glm::vec3& at, Kind kind, bool trigger)
    {
        GameObject* go = Make(name, at);
        WithCollider<SphereCollider>(go)->SetIsTrigger(trigger);
        go->AddComponent<ContactRecorder>();
        // A static sphere is simply one without a Rigidbody; the collider and the recorder are the
        // same for all three kinds.
        if (kind != Kind::Static) {
            Rigidbody* rb = Body(go, 1.0f, kind == Kind::Kinematic);
            // Without this a dynamic sphere placed at y = 1 would fall during the steps and could
            // leave the overlap under test.
            rb->SetUseGravity(false);
        }
        return go;
    }
};

// The box's underside starts at y = 1, so it lands after about 0.45 s. The remaining 1.5 s of the
// 100 steps show that resting contact sends nothing more.
TEST_F(ContactTest, ALandingIsReportedOnceToBothSidesWithItsContact)
{
    GameObject* ground = Ground();
    ground->AddComponent<ContactRecorder>();
    GameObject* box = Make("Box", glm::vec3(0, 1.5f, 0));
    WithCollider<BoxCollider>(box);
    Rigidbody* rb = Body(box);
    box->AddComponent<ContactRecorder>();
    Steps(100);
    EXPECT_THAT(Take(), UnorderedElementsAre("Box.OnCollisionEnter(Ground)", "Ground.OnCollisionEnter(Box)"));
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f) << "it rests on the ground";

    ASSERT_EQ(Collisions().size(), 2u);
    for (const Collision& c : Collisions()) {
        // A record names the other side, so the one that mentions Ground is the one the box
        // received. The expected signs below follow from this.
        const bool boxSide = c.collider->gameObject().name() == "Ground";
        ASSERT_GE(c.contactCount, 1);
        const ContactPoint& p = c.GetContact(0);
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_NEAR(p.normal.y, boxSide ? 1.0f : -1.0f, 1e-3f) << "normals point from the other side to this one";
        EXPECT_EQ(p.otherCollider.Get(), c.collider.Get());
        // Dropped from 1 m: about 4.4 m/s at impact; the ground rises towards the box.
        EXPECT_NEAR(c.relativeVelocity.y, boxSide ? 4.4f : -4.4f, 0.3f);
        // The rigidbody and object in a record also belong to the other side: empty body and
        // Ground for the box, the box's own body for the ground.
        if (boxSide) {
            EXPECT_FALSE(c.rigidbody) << "the ground has no body";
            EXPECT_EQ(c.gameObject(), ground);
        } else {
            EXPECT_EQ(c.rigidbody.Get(), rb);
            EXPECT_EQ(c.transform(), &box->transform());
        }
    }

    // Lifting the box breaks the contact. From y = 3 it has 2.5 m to fall, about 0.7 s, well
    // within the next 100 steps.
    box->transform().SetPosition(glm::vec3(0, 3, 0));
    Steps(100);
    EXPECT_THAT(Take(), UnorderedElementsAre("Box.OnCollisionEnter(Ground)", "Ground.OnCollisionEnter(Box)"))
        << "after separating, a new landing is a new enter";
}

TEST_F(ContactTest, EventsFollowTheRulesOfWhoMayTouchWhom)
{
    // Each row gives both spheres a kind and a trigger flag. The rows show that one side needs a
    // body, that a trigger on either side makes it a trigger event, and that a collision needs a
    // dynamic body.
    struct Case {
        Kind a;
        bool aTrigger;
        Kind b;
        bool bTrigger;
        const char* expected; // "", "Trigger" or "Collision"
    };
    const Case cases[] = {
        {Kind::Static, false, Kind::Static, false, ""},
        {Kind::Static, true, Kind::Static, false, ""},
        {Kind::Static, true, Kind::Static, true, ""},
        {Kind::Kinematic, false, Kind::Static, false, ""},
        {Kind::Kinematic, false, Kind::Kinematic, false, ""}, // two kinematic bodies never collide
        {Kind::Kinematic, true, Kind::Kinematic, false, "Trigger"},
        {Kind::Static, true, Kind::Kinematic, false, "Trigger"},
        {Kind::Static, true, Kind::Dynamic, false, "Trigger"},
        {Kind::Dynamic, true, Kind::Static, false, "Trigger"},
        {Kind::Kinematic, true, Kind::Static, true, "Trigger"},
        {Kind::Dynamic, false, Kind::Static, false, "Collision"},
        {Kind::Dynamic, false, Kind::Kinematic, false, "Collision"},
        {Kind::Dynamic, false, Kind::Dynamic, false, "Collision"},
    };
    for (const Case& c : cases) {
        Sphere("A", glm::vec3(0, 1, 0), c.a, c.aTrigger);
        // Two spheres of radius 0.5 with centres 0.6 apart overlap by 0.4, so every row starts in
        // contact and only the rules decide whether an event comes.
        Sphere("B", glm::vec3(0.6f, 1, 0), c.b, c.bTrigger);
        Steps(3);
        const std::vector<std::string> got = Take();
        const std::string what = std::string(c.expected);
        const std::string row = "A " + std::to_string(static_cast<int>(c.a)) + (c.aTrigger ? " trigger" : "") + ", B " +
                                std::to_string(static_cast<int>(c.b)) + (c.bTrigger ? " trigger" : "");
        // An expected event must reach both spheres, whichever of them is the trigger or has the
        // body.
        if (what.empty())
            EXPECT_THAT(got, IsEmpty()) << row;
        else
            EXPECT_THAT(got, UnorderedElementsAre("A.On" + what + "Enter(B)", "B.On" + what + "Enter(A)")) << row;
        // Removes this row's A and B, which would otherwise overlap the next row's pair.
        Engine::ResetAll();
    }
}

// The parent has the body but no collider, and the child has the collider but no body. Both are
// told of the landing, while the ground gets a single message naming the child.
TEST_F(ContactTest, MessagesGoToTheColliderObjectAndToItsBodyObject)
{
    Ground()->AddComponent<ContactRecorder>();
    GameObject* parent = Make("Parent", glm::vec3(0, 2, 0));
    Rigidbody* rb = Body(parent);
    parent->AddComponent<ContactRecorder>();
    // The child's box reaches down to y = 1, so the compound falls 1 m before it touches the
    // ground.
    GameObject* child = Make("Child", glm::vec3(0, 1.5f, 0), &parent->transform());
    WithCollider<BoxCollider>(child);
    child->AddComponent<ContactRecorder>();
    Steps(100);
    EXPECT_THAT(Take(), UnorderedElementsAre("Child.OnCollisionEnter(Ground)", "Parent.OnCollisionEnter(Ground)",
                                             "Ground.OnCollisionEnter(Child)"));
    // Only the ground's record names Child as the other collider; the records of Child and Parent
    // name Ground and are passed over.
    for (const Collision& c : Collisions()) {
        if (c.collider->gameObject().name() == "Child") {
            EXPECT_EQ(c.rigidbody.Get(), rb) << "the ground sees the child's collider and the parent's body";
        }
    }
    EXPECT_EQ(child->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
}

TEST_F(ContactTest, ATriggerEntersOnceUntilThePairSeparates)
{
    GameObject* zone = Make("Zone", glm::vec3(0, 1, 0));
    WithCollider<BoxCollider>(zone)->SetIsTrigger(true);
    zone->AddComponent<ContactRecorder>();
    GameObject* limb = Sphere("Limb", glm::vec3(0, 1, 0), Kind::Kinematic, false);
    // Ten steps of unbroken overlap must still give one enter for each side.
    Steps(10);
    EXPECT_THAT(Take(), UnorderedElementsAre("Zone.OnTriggerEnter(Limb)", "Limb.OnTriggerEnter(Zone)"));

    limb->transform().SetPosition(glm::vec3(0, 5, 0));
    // The limb is stepped while it is away, so that the physics sees the pair apart. Moving it out
    // and back without a step between would not test a separation.
    Steps(2);
    limb->transform().SetPosition(glm::vec3(0, 1, 0));
    Steps(2);
    EXPECT_THAT(Take(), UnorderedElementsAre("Zone.OnTriggerEnter(Limb)", "Limb.OnTriggerEnter(Zone)"));

    auto* sphere = limb->GetComponent<SphereCollider>();
    // The limb stays where it is, so the next enter can come only from the collider being switched
    // off and on. The recorder has no exit hook, so the pair's end leaves the log empty.
    sphere->SetEnabled(false);
    Steps(2);
    EXPECT_THAT(Take(), IsEmpty());
    sphere->SetEnabled(true);
    Steps(1);
    EXPECT_THAT(Take(), UnorderedElementsAre("Zone.OnTriggerEnter(Limb)", "Limb.OnTriggerEnter(Zone)"))
        << "switching a collider off and on replays its enter";

    // The same replay through the whole object: deactivating it ends the pair, and one step after
    // reactivation the enter comes again.
    limb->SetActive(false);
    Steps(2);
    limb->SetActive(true);
    Steps(1);
    EXPECT_THAT(Take(), UnorderedElementsAre("Zone.OnTriggerEnter(Limb)", "Limb.OnTriggerEnter(Zone)"));
}

// The character's foot crosses the cap in one fixed step: 0.4 m at 20 m/s, while the
// cap is 3 cm across. Neither end pose touches the cap.
TEST_F(ContactTest, AFastKinematicLimbNeverTunnelsThroughASmallTrigger)
{
    struct Case {
        const char* limb;
        bool capHasBody; // the cap trigger on a dynamic cap body, as in the game
        // Height of the foot's path above the cap's centre. The two spheres meet below 0.015 +
        // 0.01 = 0.025, so 0.05 is a miss. For the capsule even half its height, 0.03 + 0.015 =
        // 0.045, stays under 0.06.
        float pathOffsetY;
        bool expectHit;
    };
    const Case cases[] = {
        {"sphere", false, 0.0f, true},  {"capsule", false, 0.0f, true}, {"box", false, 0.0f, true},
        {"sphere", true, 0.0f, true},   {"capsule", true, 0.01f, true}, {"sphere", false, 0.05f, false},
        {"capsule", true, 0.06f, false},
    };
    for (const Case& c : cases) {
        const std::string row = std::string(c.limb) + (c.capHasBody ? " vs cap body" : " vs static cap") +
                                " offset " + std::to_string(c.pathOffsetY);
        // With no gravity the dynamic cap floats at y = 1 until the foot reaches it. It is set in
        // each row because the end of the loop puts gravity back.
        Physics::SetGravity(glm::vec3(0.0f));
        GameObject* cap = Make("Cap", glm::vec3(0, 1, 0));
        if (c.capHasBody) {
            WithCollider<CylinderCollider>(cap)->SetRadius(0.015f);
            cap->GetComponent<CylinderCollider>()->SetHeight(0.02f);
            Body(cap, 0.05f);
            // The trigger is a child of the cap body and sits at its centre, overlapping the solid
            // cylinder of the same body. Only the child has a recorder, so the cap's solid part
            // logs no line of its own.
            GameObject* target = Make("Target", glm::vec3(0, 1, 0), &cap->transform());
            target->SetTag("PlayerTarget");
            WithCollider<SphereCollider>(target)->SetRadius(0.015f);
            target->GetComponent<SphereCollider>()->SetIsTrigger(true);
            target->AddComponent<ContactRecorder>();
        } else {
            // Renamed so that the checks below can look for the same event text in both setups.
            cap->SetName("Target");
            WithCollider<SphereCollider>(cap)->SetRadius(0.015f);
            cap->GetComponent<SphereCollider>()->SetIsTrigger(true);
            cap->AddComponent<ContactRecorder>();
        }
        GameObject* foot = Make("Foot", glm::vec3(-0.2f, 1 + c.pathOffsetY, 0));
        const std::string limb = c.limb;
        if (limb == "sphere")
            WithCollider<SphereCollider>(foot)->SetRadius(0.01f);
        else if (limb == "capsule") {
            auto* capsule = WithCollider<CapsuleCollider>(foot);
            capsule->SetRadius(0.01f);
            capsule->SetHeight(0.06f);
            capsule->SetDirection(2);
        } else
            WithCollider<BoxCollider>(foot)->SetSize(glm::vec3(0.02f));
        Body(foot, 1.0f, true);
        foot->AddComponent<ContactRecorder>();
        // The foot rests at x = -0.2 first, which gives the crossing a known start pose and shows
        // that nothing touches there.
        Steps(2);
        ASSERT_THAT(Take(), IsEmpty()) << row;

        // Moves the foot 0.4 m through the transform. It ends as far beyond the cap as it began
        // before it, so testing the end pose alone would find no overlap.
        foot->transform().SetPosition(glm::vec3(0.2f, 1 + c.pathOffsetY, 0));
        Steps(1);
        const std::vector<std::string> got = Take();
        // Hits are counted by exact text instead of comparing the whole log, because in the rows
        // with a cap body the foot may also log a collision with Cap.
        if (c.expectHit) {
            // The foot may also strike the cap's solid part; the trigger enters once each way.
            EXPECT_EQ(std::count(got.begin(), got.end(), "Target.OnTriggerEnter(Foot)"), 1) << row;
            EXPECT_EQ(std::count(got.begin(), got.end(), "Foot.OnTriggerEnter(Target)"), 1) << row;
        } else {
            EXPECT_THAT(got, IsEmpty()) << row;
        }
        // The foot now stands still past the cap; five more steps must not repeat the crossing or
        // report it late.
        Steps(5);
        EXPECT_THAT(Take(), IsEmpty()) << row << ": once per crossing";
        Engine::ResetAll();
        Physics::SetGravity(glm::vec3(0, -9.81f, 0));
    }
}

// Here the body stays still at z = -1 and only a child collider moves, so a sweep based on the
// body's own motion would find nothing. The movement of each collider has to count.
TEST_F(ContactTest, AFastFootOnAStillKinematicRigIsSweptToo)
{
    GameObject* cap = Make("Cap", glm::vec3(0, 1, 0));
    WithCollider<SphereCollider>(cap)->SetRadius(0.015f);
    cap->GetComponent<SphereCollider>()->SetIsTrigger(true);
    cap->AddComponent<ContactRecorder>();
    GameObject* rig = Make("Character", glm::vec3(0, 0, -1));
    Body(rig, 60.0f, true);
    rig->AddComponent<ContactRecorder>();
    GameObject* foot = Make("Foot", glm::vec3(-0.2f, 1, 0), &rig->transform());
    WithCollider<SphereCollider>(foot)->SetRadius(0.01f);
    Steps(2);
    ASSERT_THAT(Take(), IsEmpty());
    foot->transform().SetPosition(glm::vec3(0.2f, 1, 0)); // the animation swings the foot
    Steps(1);
    // Foot has no recorder, so the moving side is heard through the object that holds the body,
    // while the cap still names Foot as the collider.
    EXPECT_THAT(Take(), UnorderedElementsAre("Cap.OnTriggerEnter(Foot)", "Character.OnTriggerEnter(Cap)"));
}

// The sweep also covers solid contacts. The foot touches the bottle only within 0.025 + 0.02 =
// 0.045 m of its centre along x, yet both of its poses are 0.3 m away.
TEST_F(ContactTest, AFastLimbStillReportsTheBottleBodyItSweptThrough)
{
    Physics::SetGravity(glm::vec3(0.0f));
    GameObject* bottle = Make("Bottle", glm::vec3(0, 1, 0));
    WithCollider<BoxCollider>(bottle)->SetSize(glm::vec3(0.05f, 0.3f, 0.05f));
    Body(bottle, 0.5f);
    bottle->AddComponent<ContactRecorder>();
    GameObject* foot = Make("Foot", glm::vec3(-0.3f, 1, 0));
    WithCollider<SphereCollider>(foot)->SetRadius(0.02f);
    Body(foot, 1.0f, true);
    foot->AddComponent<ContactRecorder>();
    Steps(1);
    foot->transform().SetPosition(glm::vec3(0.3f, 1, 0));
    Steps(1);
    EXPECT_THAT(Take(), UnorderedElementsAre("Bottle.OnCollisionEnter(Foot)", "Foot.OnCollisionEnter(Bottle)"));
    ASSERT_FALSE(Collisions().empty());
    for (const Collision& c : Collisions()) {
        // This selects the bottle's record. The foot covers 0.6 m in 0.02 s, and the velocity is
        // the other side's relative to the receiver, so x is positive; the limit of 20 leaves room
        // below 30.
        if (c.collider->gameObject().name() == "Foot") {
            EXPECT_GT(c.relativeVelocity.x, 20.0f) << "the foot came at 30 m/s";
        }
    }
}

TEST_F(ContactTest, TheLayerMatrixKeepsPlayerAndBottlesApart)
{
    const int player = Layers::NameToLayer("Player");
    const int bottle = Layers::NameToLayer("Bottle");
    ASSERT_GE(player, 0);
    ASSERT_GE(bottle, 0);
    // The ignore flag is checked in both orders, since a pair of layers has no first or second
    // member. Layer 0 against Bottle shows that the flag belongs to the pair and not to the Bottle
    // layer alone.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(player, bottle));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(bottle, player));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, bottle));

    GameObject* zone = Make("Cap", glm::vec3(0, 1, 0));
    zone->SetLayer(bottle);
    WithCollider<SphereCollider>(zone)->SetIsTrigger(true);
    zone->AddComponent<ContactRecorder>();
    // The foot is placed right inside the zone, and a kinematic body against a trigger normally
    // reports, so only the layer pair can keep the log empty.
    GameObject* foot = Sphere("Foot", glm::vec3(0, 1, 0), Kind::Kinematic, false);
    foot->SetLayer(player); // the character's collision switched off
    Steps(3);
    EXPECT_THAT(Take(), IsEmpty());
    // Nothing moves here: changing the layer alone must make the standing overlap count as a new
    // enter within one step.
    foot->SetLayer(0); // and on again
    Steps(1);
    EXPECT_THAT(Take(), UnorderedElementsAre("Cap.OnTriggerEnter(Foot)", "Foot.OnTriggerEnter(Cap)"));

    // Placed at x = 10, clear of the zone and the foot at the origin. The floor's top is at y = 0.
    GameObject* floor = Make("Floor", glm::vec3(10, -0.5f, 0));
    floor->SetLayer(player);
    WithCollider<BoxCollider>(floor)->SetSize(glm::vec3(4, 1, 4));
    GameObject* box = Make("Box", glm::vec3(10, 1, 0));
    box->SetLayer(bottle);
    WithCollider<BoxCollider>(box);
    Body(box);
    // One second of free fall is about 4.9 m, which takes the box from y = 1 far below the limit
    // of -1.
    Steps(50);
    EXPECT_LT(box->transform().position().y, -1.0f) << "a bottle falls through a Player floor";

    Physics::IgnoreLayerCollision(player, bottle, false);
    box->transform().SetPosition(glm::vec3(10, 1, 0));
    // After a second of falling the box moves at nearly 10 m/s; clearing the speed makes the
    // second drop start from rest like the first.
    box->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    Steps(50);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f) << "the matrix changes at run time";
}

// Filtering goes by the layer of each child collider, not by that of the object with the body. The
// floor is on Bottle, the hand on Player, and the foot keeps the default layer.
TEST_F(ContactTest, ChildCollidersOfOneBodyFilterByTheirOwnLayers)
{
    const int player = Layers::NameToLayer("Player");
    const int bottle = Layers::NameToLayer("Bottle");
    GameObject* floor = Make("Floor", glm::vec3(0, -0.5f, 0));
    floor->SetLayer(bottle);
    WithCollider<BoxCollider>(floor)->SetSize(glm::vec3(10, 1, 10));
    floor->AddComponent<ContactRecorder>();
    GameObject* body = Make("Body", glm::vec3(0, 1, 0));
    // The foot is 1 m to the side of the body's origin, so landing on it alone would tip the body.
    // With rotation frozen it comes straight down and the final height can be checked.
    Body(body)->SetConstraints(RigidbodyConstraints::FreezeRotation);
    body->AddComponent<ContactRecorder>();
    // The hand's underside begins at y = 0, level with the floor's top, and the foot's at y = 1.
    // When the foot lands, the hand is 1 m deep in the floor without a contact.
    GameObject* hand = Make("Hand", glm::vec3(-1, 0.5f, 0), &body->transform());
    hand->SetLayer(player);
    WithCollider<BoxCollider>(hand);
    hand->AddComponent<ContactRecorder>();
    GameObject* foot = Make("Foot", glm::vec3(1, 1.5f, 0), &body->transform());
    WithCollider<BoxCollider>(foot);
    foot->AddComponent<ContactRecorder>();
    Steps(150);
    // The hand hangs lower, but only the foot may touch the floor.
    EXPECT_THAT(Take(), UnorderedElementsAre("Foot.OnCollisionEnter(Floor)", "Body.OnCollisionEnter(Floor)",
                                             "Floor.OnCollisionEnter(Foot)"));
    EXPECT_NEAR(foot->transform().position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, TriggerAndBodyChangesTakeEffectAtRunTime)
{
    GameObject* floor = Ground();
    floor->AddComponent<ContactRecorder>();
    GameObject* box = Make("Box", glm::vec3(0, 0.5f, 0));
    WithCollider<BoxCollider>(box);
    Body(box);
    Steps(20);
    // Throws away the events of the first resting contact, so the later check sees only what the
    // switch to a trigger causes.
    Take();
    floor->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // Falling for 0.6 s covers about 1.8 m, from 0.5 to roughly -1.3, well past the limit.
    Steps(30);
    EXPECT_LT(box->transform().position().y, -0.5f) << "a solid turned trigger lets the box through";
    // Box has no recorder here, so the ground's line is the whole log.
    EXPECT_THAT(Take(), ElementsAre("Ground.OnTriggerEnter(Box)"));

    // A body added to an object takes over the colliders that were static.
    GameObject* wall = Make("Wall", glm::vec3(5, 0.5f, 0));
    WithCollider<BoxCollider>(wall);
    // This step runs while the wall is still a static collider, so the body added next has to take
    // over one that is already in the world.
    Steps(1);
    Rigidbody* rb = Body(wall, 1.0f, true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(5, 0.5f, -5), glm::vec3(0, 0, 1)), hit));
    EXPECT_EQ(hit.rigidbody.Get(), rb);
}

TEST_F(ContactTest, ATeleportIsNotSwept)
{
    GameObject* cap = Make("Cap", glm::vec3(0, 1, 0));
    WithCollider<SphereCollider>(cap)->SetRadius(0.015f);
    cap->GetComponent<SphereCollider>()->SetIsTrigger(true);
    cap->AddComponent<ContactRecorder>();
    GameObject* foot = Sphere("Foot", glm::vec3(-0.2f, 1, 0), Kind::Kinematic, false);
    // The helper's radius of 0.5 would already cover the cap from x = -0.2. It has to shrink
    // before the first step, or that step would report an enter.
    foot->GetComponent<SphereCollider>()->SetRadius(0.01f);
    Steps(1);
    // The same 0.4 m path that counts as a hit when made through the transform is silent when the
    // body's position is set.
    foot->GetComponent<Rigidbody>()->SetPosition(glm::vec3(0.2f, 1, 0));
    Steps(1);
    EXPECT_THAT(Take(), IsEmpty()) << "Rigidbody::SetPosition jumps";
    foot->transform().SetPosition(glm::vec3(-0.2f, 1, 0));
    Steps(1);
    EXPECT_THAT(Take(), UnorderedElementsAre("Cap.OnTriggerEnter(Foot)", "Foot.OnTriggerEnter(Cap)"))
        << "moving the transform is a move";
    // Both long moves, 5.2 m and then 10 m, pass straight through the cap at x = 0, so silence
    // shows that neither was swept.
    foot->transform().SetPosition(glm::vec3(5, 1, 0));
    Steps(1);
    foot->transform().SetPosition(glm::vec3(-5, 1, 0));
    Steps(1);
    EXPECT_THAT(Take(), IsEmpty()) << "a jump longer than a limb can move in a step is a teleport";
}

class Destroyer : public Behaviour {
public:
    // Destroys the other object at once, while the step's contact events are still being handed
    // out.
    void OnTriggerEnter(Collider& other) override { DestroyImmediate(&other.gameObject()); }
};

TEST_F(ContactTest, ACallbackMayDestroyWhatItTouches)
{
    GameObject* zone = Make("Zone", glm::vec3(0, 1, 0));
    WithCollider<BoxCollider>(zone)->SetIsTrigger(true);
    // Added before the recorder so that it hears of each contact first; in the other order the
    // recorder would log the limbs before they were gone.
    zone->AddComponent<Destroyer>();
    zone->AddComponent<ContactRecorder>();
    // Limbs at x = 0, 0.1 and 0.2 all start inside the zone, so three destructions fall into one
    // step. They overlap each other too, but two kinematic solids report nothing.
    for (int i = 0; i < 3; ++i)
        Sphere("Limb" + std::to_string(i), glm::vec3(0.1f * static_cast<float>(i), 1, 0), Kind::Kinematic, false);
    Steps(1);
    // Each limb is gone before the recorder after the destroyer hears of it, and the
    // limb's own side is never told.
    EXPECT_THAT(Take(), IsEmpty());
    // Only the zone is left in the physics world, so all three limbs were really removed from it.
    EXPECT_EQ(Physics::DebugObjectCount(), 1);
    Steps(3);
    EXPECT_TRUE(Physics::IsRunning());
}

class LastOneOut : public Behaviour {
public:
    void OnTriggerEnter(Collider&) override
    {
        DestroyImmediate(FindGameObject("Zone"));
        // This destroys the object that owns the running component, so it must remain the last
        // statement: nothing after it may touch a member.
        DestroyImmediate(&gameObject());
    }
};

// Zone and Limb are the only colliders, and the callback removes both, so the world loses its last
// content in the middle of handing out events.
TEST_F(ContactTest, DestroyingTheLastCollidersInACallbackStopsTheWorldSafely)
{
    GameObject* zone = Make("Zone", glm::vec3(0, 1, 0));
    WithCollider<BoxCollider>(zone)->SetIsTrigger(true);
    Sphere("Limb", glm::vec3(0, 1, 0), Kind::Kinematic, false)->AddComponent<LastOneOut>();
    Steps(1);
    EXPECT_FALSE(Physics::IsRunning());
    // Stepping with no world running must do no harm.
    Steps(3);
    // A new collider alone starts the world again, before any step is taken; the step at the end
    // then runs in the restarted world.
    Make("Again", glm::vec3(0.0f))->AddComponent<SphereCollider>();
    EXPECT_TRUE(Physics::IsRunning());
    Steps(1);
}

} // namespace
