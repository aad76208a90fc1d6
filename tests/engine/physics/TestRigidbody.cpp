// Rigid bodies: gravity, drag, forces in every mode, spin, constraint masks, kinematic
// switching and sleep.
#include "PhysicsTestSupport.h"

#include <cmath>
#include <limits>

using namespace eng;
using namespace phystest;

namespace {

// Builds small scenes, advances them in fixed steps of DT (50 steps make one second) and compares
// velocities and poses with values worked out by hand. FreeBox makes the lone body that many of
// the tests start from; tests about contacts add Ground or a second collider. Impulses, velocity
// changes and SetPosition must show at once, while drag, clamping and movement happen inside
// Steps, so the place of a check before or after Steps is part of what it tests. Loops that call
// Engine::ResetAll lose their bodies with it and build new ones.
class RigidbodyTest : public PhysicsTest {
protected:
    // A free body away from everything, without gravity unless asked.
    static Rigidbody* FreeBox(const glm::vec3& at = glm::vec3(0, 10, 0), bool gravity = false, float mass = 1.0f)
    {
        GameObject* go = Make("Box", at);
        WithCollider<BoxCollider>(go);
        Rigidbody* rb = Body(go, mass);
        rb->SetUseGravity(gravity);
        // Zero angular drag lets a spin change only through what a test does to it. Linear drag
        // keeps its default, and the tests that expect a constant speed need that default to be
        // negligible.
        rb->SetAngularDrag(0.0f);
        return rb;
    }
};

TEST_F(RigidbodyTest, FallsUnderGravity)
{
    Rigidbody* rb = FreeBox(glm::vec3(0, 10, 0), true);
    Steps(50); // one second
    // Semi-implicit Euler: v = g t exactly, y = y0 + g dt^2 n(n+1)/2.
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    // Velocity is updated before position, so step n moves the body by g dt^2 n. With dt = 0.02
    // the drop is 9.81 * 0.0004 * 1275 = 5.003 m, against 4.905 m for the exact parabola; the
    // tolerance is tight enough to tell the two apart.
    EXPECT_NEAR(rb->transform().position().y, 10.0f - 9.81f * DT * DT * 50 * 51 / 2, 1e-3f);
    EXPECT_TRUE(Physics::IsRunning());

    Rigidbody* floating = FreeBox(glm::vec3(5, 10, 0), false);
    Steps(10);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 10.0f) << "useGravity off";
    Physics::SetGravity(glm::vec3(0, -1, 0));
    floating->SetUseGravity(true);
    // The body was at rest until now, so ten steps under the new gravity give 10 * 0.02 * -1 =
    // -0.2 m/s.
    Steps(10);
    EXPECT_NEAR(floating->velocity().y, -0.2f, 1e-4f) << "the world's gravity, as set";
}

TEST_F(RigidbodyTest, DragDampsVelocityEachStepAsOneOverOnePlusDragDt)
{
    for (float drag : {0.0f, 1.0f, 5.0f, 50.0f}) {
        Rigidbody* rb = FreeBox(glm::vec3(drag * 10, 10, 0));
        rb->SetDrag(drag);
        rb->SetAngularDrag(drag);
        // Lifts the spin limit far above the 2 rad/s used here, so that drag alone can slow the
        // spin.
        rb->SetMaxAngularVelocity(100.0f);
        rb->SetVelocity(glm::vec3(4, 0, 0));
        rb->SetAngularVelocity(glm::vec3(0, 2, 0));
        Steps(10);
        // The damping is implicit, so a large drag slows the body without turning it round. Drag
        // 50 halves the velocity each step (1 / (1 + 50 * 0.02)), leaving 4 / 1024 = 0.0039 after
        // ten steps; drag 0 leaves it unchanged.
        const float factor = std::pow(1.0f / (1.0f + drag * DT), 10.0f);
        EXPECT_NEAR(rb->velocity().x, 4.0f * factor, 1e-4f) << "drag " << drag;
        EXPECT_NEAR(rb->angularVelocity().y, 2.0f * factor, 1e-4f) << "angular drag " << drag;
        Engine::ResetAll();
    }
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented)
{
    struct Case {
        ForceMode mode;
        float expected; // velocity after one step of a 2 kg body pushed with 10 along x
    };
    // Force and Impulse divide by the mass, Force and Acceleration multiply by the step. With 10
    // along x, 2 kg and DT = 0.02 that makes 0.1, 0.2, 5 and 10 m/s, four different results, so no
    // mode can pass for another.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * DT},
        {ForceMode::Acceleration, 10.0f * DT},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        Rigidbody* rb = FreeBox(glm::vec3(0, 10, 0), false, 2.0f);
        Steps(1);
        rb->AddForce(glm::vec3(10, 0, 0), c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << "mode " << static_cast<int>(c.mode);
        // A second step without a new push: had the force stayed in the accumulator, Force mode
        // would read 0.2 here instead of 0.1.
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << "a force lasts one step only";
        Engine::ResetAll();
    }
}

TEST_F(RigidbodyTest, ForcesOnKinematicBodiesAreIgnored)
{
    GameObject* go = Make("Limb", glm::vec3(0, 1, 0));
    WithCollider<SphereCollider>(go);
    Rigidbody* rb = Body(go, 1.0f, true);
    // On a dynamic body of 1 kg this impulse would give 100 m/s and carry it 10 m in the five
    // steps below.
    rb->AddForce(glm::vec3(0, 100, 0), ForceMode::Impulse);
    rb->AddTorque(glm::vec3(0, 100, 0), ForceMode::Impulse);
    Steps(5);
    EXPECT_FLOAT_EQ(go->transform().position().y, 1.0f);
    EXPECT_FLOAT_EQ(glm::length(rb->velocity()), 0.0f);
}

TEST_F(RigidbodyTest, ForceAtAPointAboveTheCentreTipsTheBodyOver)
{
    Rigidbody* rb = FreeBox();
    // The point lies half a unit above the centre at y = 10. The results are read before any step,
    // so an impulse must change both velocities at once.
    rb->AddForceAtPosition(glm::vec3(1, 0, 0), glm::vec3(0, 10.5f, 0), ForceMode::Impulse);
    const glm::vec3 w = rb->angularVelocity();
    // r x F = (0, 0.5, 0) x (1, 0, 0) = (0, 0, -0.5); a unit cube's inertia is 1/6.
    EXPECT_NEAR(w.z, -0.5f * 6.0f, 1e-3f);
    EXPECT_NEAR(w.x, 0.0f, 1e-5f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
    // At 3 rad/s five steps turn the body by about 0.3 rad, which moves the x of its up vector to
    // about sin(0.3) = 0.3. The negative z spin is what makes that x positive.
    Steps(5);
    EXPECT_GT((rb->transform().up()).x, 0.1f) << "the top leans the way it was pushed";
}

TEST_F(RigidbodyTest, SpinIsClampedToTheMaximumAngularVelocity)
{
    Rigidbody* rb = FreeBox();
    // The cap flies with "up times 180 to 360"; the body turns at most at its maximum.
    rb->SetAngularVelocity(glm::vec3(0, 270, 0));
    const glm::quat before = rb->transform().rotation();
    // The limit has to be applied before the rotation is integrated. Otherwise the reported spin
    // would be right while the body had already turned by 270 * DT = 5.4 rad.
    Steps(1);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), Rigidbody::DEFAULT_MAX_ANGULAR_VELOCITY, 1e-3f);
    EXPECT_NEAR(Angle(before, rb->transform().rotation()), Rigidbody::DEFAULT_MAX_ANGULAR_VELOCITY * DT * RAD2DEG, 0.01f);
    // Multiplying by the inverse leaves the rotation of this one step. A quaternion and its
    // negation describe the same rotation, so the axis may come out pointing up or down, hence the
    // absolute value below.
    const glm::vec3 axis = glm::axis(rb->transform().rotation() * glm::inverse(before));
    EXPECT_NEAR(std::fabs(axis.y), 1.0f, 1e-4f) << "a spin about the vertical";

    rb->SetMaxAngularVelocity(1.0f);
    Steps(1);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 1.0f, 1e-4f);

    // VelocityChange skips the inertia, so 0.5 is added straight to the spin of 1. The sum of 1.5
    // may stand above the limit until the next step clamps it.
    rb->AddTorque(glm::vec3(0, 0.5f, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(rb->angularVelocity().y, 1.5f, 1e-4f);
    Steps(1);
    EXPECT_NEAR(rb->angularVelocity().y, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ConstraintMasksFreezeTheirAxes)
{
    struct Case {
        int mask;
        bool movesX, movesY, movesZ, rotates;
    };
    // The mask is a sum of bits: 2, 4 and 8 for position x, y and z, and 16 + 32 + 64 = 112 for
    // the rotations. So 126 is everything, 122 is 126 - 4, and 10 is 2 + 8.
    const Case cases[] = {
        {0, true, true, true, true},
        {126, false, false, false, false}, // freeze all
        {122, false, true, false, false},  // all but position y (the upright freeze)
        {10, false, true, false, true},    // position x and z
    };
    for (const Case& c : cases) {
        Rigidbody* rb = FreeBox(glm::vec3(0, 10, 0), true);
        rb->SetConstraints(static_cast<RigidbodyConstraints>(c.mask));
        Steps(1);
        // Pushes along x and z, with gravity supplying y, so every axis has a reason to move.
        // Unfrozen, the body gains 3 m/s and travels about 0.6 m in ten steps, far above the 1e-4
        // threshold.
        rb->AddForce(glm::vec3(3, 0, 3), ForceMode::Impulse);
        // The cube's inertia of 1/6 turns this into (1.2, 1.8, 1.2) rad/s, roughly 28 degrees over
        // the ten steps.
        rb->AddTorque(glm::vec3(0.2f, 0.3f, 0.2f), ForceMode::Impulse);
        Steps(10);
        const glm::vec3 p = rb->transform().position();
        const float turned = Angle(glm::quat(1, 0, 0, 0), rb->transform().rotation());
        EXPECT_EQ(std::fabs(p.x) > 1e-4f, c.movesX) << "mask " << c.mask << " x " << p.x;
        EXPECT_EQ(std::fabs(p.y - 10.0f) > 1e-4f, c.movesY) << "mask " << c.mask << " y " << p.y;
        EXPECT_EQ(std::fabs(p.z) > 1e-4f, c.movesZ) << "mask " << c.mask << " z " << p.z;
        EXPECT_EQ(turned > 0.01f, c.rotates) << "mask " << c.mask << " turned " << turned;
        if (!c.movesX) {
            // Exact comparison on purpose: a frozen component has to be zero, not merely small.
            EXPECT_EQ(rb->velocity().x, 0.0f) << "frozen components read as zero";
        }
        Engine::ResetAll();
    }
}

TEST_F(RigidbodyTest, FreezeAllHoldsAgainstContacts)
{
    GameObject* shelf = Make("Shelf", glm::vec3(0, 2, 0));
    WithCollider<BoxCollider>(shelf);
    Rigidbody* held = Body(shelf, 1.0f);
    held->SetConstraints(RigidbodyConstraints::FreezeAll);
    // Dropped off centre and five times as heavy, so the contact pushes the shelf down and tries
    // to tilt it as well.
    GameObject* ball = Make("Ball", glm::vec3(0.3f, 4, 0));
    WithCollider<SphereCollider>(ball);
    Body(ball, 5.0f);
    Steps(100);
    EXPECT_TRUE(Approximately(shelf->transform().position(), glm::vec3(0, 2, 0)));
    EXPECT_NEAR(Angle(glm::quat(1, 0, 0, 0), shelf->transform().rotation()), 0.0f, 1e-3f);
    // The shelf's top is at 2.5 and the ball's radius is 0.5, so it should rest near 3.0.
    EXPECT_GT(ball->transform().position().y, 2.9f) << "the ball rests on the frozen body";
}

TEST_F(RigidbodyTest, KinematicSwitchingAtRunTime)
{
    GameObject* go = Make("Bottle", glm::vec3(0, 5, 0));
    WithCollider<CylinderCollider>(go);
    Rigidbody* rb = Body(go, 1.0f, true);
    Steps(10);
    EXPECT_FLOAT_EQ(go->transform().position().y, 5.0f) << "kinematic bodies ignore gravity";
    go->transform().SetPosition(glm::vec3(1, 5, 0));
    Steps(1);
    EXPECT_TRUE(Approximately(rb->position(), glm::vec3(1, 5, 0))) << "and follow their transform";

    // The body has just been moved 1 m within one step, which read as motion would be 50 m/s.
    // Becoming dynamic must start from rest instead.
    rb->SetIsKinematic(false);
    EXPECT_FLOAT_EQ(glm::length(rb->velocity()), 0.0f);
    Steps(10);
    EXPECT_LT(go->transform().position().y, 4.9f) << "dynamic now: it falls";
    EXPECT_NEAR(rb->velocity().y, -9.81f * 10 * DT, 1e-3f);

    // The body is falling at about 1.96 m/s here; that speed has to be dropped, not kept for the
    // next switch.
    rb->SetIsKinematic(true);
    EXPECT_FLOAT_EQ(glm::length(rb->velocity()), 0.0f);
    const float y = go->transform().position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(go->transform().position().y, y);
    go->transform().SetPosition(glm::vec3(2, 3, 0));
    Steps(1);
    EXPECT_TRUE(Approximately(rb->position(), glm::vec3(2, 3, 0)));

    rb->SetIsKinematic(false);
    rb->AddForce(glm::vec3(0, 0, 1), ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f) << "forces work again after switching back";
}

TEST_F(RigidbodyTest, AMovingKinematicBodyPushesDynamicOnes)
{
    Ground();
    GameObject* box = Make("Box", glm::vec3(0, 0.5f, 0));
    WithCollider<BoxCollider>(box);
    Body(box, 1.0f);
    GameObject* pusher = Make("Pusher", glm::vec3(-1.5f, 0.5f, 0));
    WithCollider<BoxCollider>(pusher);
    Body(pusher, 1.0f, true);
    Steps(20); // settle
    // The pusher travels 50 * 0.04 = 2 m, from -1.5 to 0.5. Its front face closes the gap of 0.5 m
    // and ends at x = 1, which should leave the box's centre near 1.5.
    for (int i = 0; i < 50; ++i) {
        pusher->transform().Translate(glm::vec3(0.04f, 0, 0), true); // 2 m/s
        Steps(1);
    }
    EXPECT_GT(box->transform().position().x, 0.9f);
    EXPECT_GT(box->transform().position().x, pusher->transform().position().x + 0.9f) << "pushed, not passed through";
}

TEST_F(RigidbodyTest, SleepAndWakeUp)
{
    Ground();
    Rigidbody* resting = FreeBox(glm::vec3(0, 0.5f, 0), true);
    Steps(100);
    EXPECT_TRUE(resting->IsSleeping()) << "a body at rest falls asleep";
    // No step follows before the check, so adding the force must wake the body by itself.
    resting->AddForce(glm::vec3(0, 0, 2), ForceMode::VelocityChange);
    EXPECT_FALSE(resting->IsSleeping()) << "forces wake it";

    Rigidbody* falling = FreeBox(glm::vec3(5, 5, 0), true);
    Steps(5);
    // Put to sleep in mid-air while moving: neither gravity nor its remaining speed may move it
    // until WakeUp.
    falling->Sleep();
    EXPECT_TRUE(falling->IsSleeping());
    const float y = falling->transform().position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(falling->transform().position().y, y) << "a sleeping body stays put";
    falling->WakeUp();
    Steps(10);
    EXPECT_LT(falling->transform().position().y, y);
}

// A level's bottles are put down at rest: they sleep once settled onto what holds them,
// not after the half second a body that came to rest waits.
TEST_F(RigidbodyTest, ABodyPutDownAtRestSleepsSoonerThanOneThatCameToRest)
{
    Ground();
    Rigidbody* placed = FreeBox(glm::vec3(0, 0.5f, 0), true);
    Rigidbody* dropped = FreeBox(glm::vec3(5, 3.0f, 0), true);
    Steps(8);
    EXPECT_TRUE(placed->IsSleeping()) << "0.1 s of rest after it was put down";
    EXPECT_FALSE(dropped->IsSleeping()) << "put down in the air: it falls";
    EXPECT_LT(dropped->transform().position().y, 2.9f);

    int landed = 0;
    while (landed < 200 && dropped->velocity().y < -0.05f) {
        Steps(1);
        ++landed;
    }
    ASSERT_LT(landed, 200) << "the dropped box lands";
    Steps(15);
    EXPECT_FALSE(dropped->IsSleeping()) << "a body that came to rest waits the full time";
    Steps(30);
    EXPECT_TRUE(dropped->IsSleeping());
    EXPECT_NEAR(placed->transform().position().y, 0.5f, 0.01f) << "asleep where it was put";
}

TEST_F(RigidbodyTest, ABodyAsleepOnASolidThatGoesFalls)
{
    for (const char* how : {"switched off", "made a trigger", "destroyed"}) {
        GameObject* ground = Ground();
        Rigidbody* box = FreeBox(glm::vec3(0, 0.5f, 0), true);
        Steps(40);
        ASSERT_TRUE(box->IsSleeping()) << how;
        auto* solid = ground->GetComponent<BoxCollider>();
        if (how[0] == 's')
            solid->SetEnabled(false);
        else if (how[0] == 'm')
            solid->SetIsTrigger(true);
        else
            Destroy(ground);
        Steps(20);
        EXPECT_FALSE(box->IsSleeping()) << how;
        EXPECT_LT(box->transform().position().y, 0.0f) << how;
        Engine::ResetAll();
    }
}

TEST_F(RigidbodyTest, MovingTheTransformOfADynamicBodyTeleportsIt)
{
    Rigidbody* rb = FreeBox();
    rb->SetVelocity(glm::vec3(1, 0, 0));
    Steps(1);
    rb->transform().SetPosition(glm::vec3(20, 10, 0));
    // The step must take over the moved transform first and then integrate, giving 20 + 1 * DT. In
    // the other order the move along x would be lost or overwritten.
    Steps(1);
    EXPECT_NEAR(rb->transform().position().x, 20.0f + DT, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f) << "the velocity is kept";
    rb->SetPosition(glm::vec3(-3, 10, 0));
    // Checked without a step: SetPosition writes through to the transform immediately.
    EXPECT_TRUE(Approximately(rb->transform().position(), glm::vec3(-3, 10, 0)));
}

TEST_F(RigidbodyTest, ExtremeMassesStayFinite)
{
    Ground();
    const float masses[] = {std::numeric_limits<float>::infinity(), 1e12f, 0.0f, -1.0f, std::nanf("")};
    for (float m : masses) {
        Rigidbody* rb = FreeBox(glm::vec3(0, 0.5f, 0), true, m);
        GameObject* ball = Make("Ball", glm::vec3(0, 3, 0));
        WithCollider<SphereCollider>(ball);
        Body(ball, 1.0f);
        // The ball needs about 28 steps to fall from 3 to the box's top, so 60 steps include the
        // contact, where an extreme mass would enter the solver.
        Steps(60);
        const glm::vec3 p = rb->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "mass " << m;
        EXPECT_TRUE(std::isfinite(ball->transform().position().y)) << "mass " << m;
        // Only the infinite entry compares equal; NaN is unequal to everything, itself included.
        if (m == masses[0]) {
            EXPECT_TRUE(std::isinf(rb->mass())) << "the mass reads back as given";
        }
        Engine::ResetAll();
        Ground();
    }
}

} // namespace

namespace {
TEST_F(RigidbodyTest, FastSmallBodiesDoNotFallThroughTheGround)
{
    Ground();
    for (float speed : {5.0f, 15.0f, 40.0f}) {
        // The bodies stay in one world, so x = speed * 0.3 (1.5, 4.5 and 12) keeps them from
        // landing on each other.
        Rigidbody* rb = FreeBox(glm::vec3(speed * 0.3f, 3, 0), true, 0.1f);
        rb->transform().SetLocalScale(glm::vec3(0.2f, 0.1f, 0.2f));
        // At 40 m/s the body covers 0.8 m in a step, eight times its own height of 0.1 m, so
        // checking for overlap only at the end of a step could miss the ground.
        rb->SetVelocity(glm::vec3(0, -speed, 0));
        Steps(100);
        // Half the scaled height of 0.1: the collider has to follow the local scale.
        EXPECT_NEAR(rb->transform().position().y, 0.05f, 0.01f) << "falling at " << speed << " m/s";
    }
}
} // namespace

namespace {
TEST_F(RigidbodyTest, EveryShapeRestsOnTheGroundAtItsSize)
{
    struct Case {
        const char* shape;
        float height; // of the centre above the ground at rest
    };
    const Case cases[] = {{"box", 0.5f}, {"sphere", 0.5f}, {"capsule", 1.0f}, {"cylinder", 1.0f}, {"hull", 0.5f}};
    for (const Case& c : cases) {
        Ground();
        GameObject* go = Make("Shape", glm::vec3(0, 2, 0));
        // A std::string, because == on two char pointers would compare addresses and not text.
        const std::string s = c.shape;
        if (s == "box")
            WithCollider<BoxCollider>(go);
        else if (s == "sphere")
            WithCollider<SphereCollider>(go);
        else if (s == "capsule")
            WithCollider<CapsuleCollider>(go);
        else if (s == "cylinder")
            WithCollider<CylinderCollider>(go);
        else {
            std::vector<glm::vec3> cube;
            // The three low bits of i choose the signs of x, y and z, which gives the eight
            // corners of a unit cube: i = 5 is (0.5, -0.5, 0.5).
            for (int i = 0; i < 8; ++i)
                cube.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
            WithCollider<MeshCollider>(go)->SetPoints(cube);
        }
        // Without the freeze a capsule standing on its round end could tip over and rest at its
        // radius instead of half its height.
        Body(go)->SetConstraints(RigidbodyConstraints::FreezeRotation);
        Steps(100);
        // The hull gets a slightly wider tolerance than the other shapes.
        EXPECT_NEAR(go->transform().position().y, c.height, s == "hull" ? 0.015f : 0.01f) << s;
        Engine::ResetAll();
    }
}
} // namespace
