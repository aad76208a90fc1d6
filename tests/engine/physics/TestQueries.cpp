// Ray casts: nearest hit with its collider, point, normal and distance; every hit in
// order; distance, layer and trigger filters; every shape; compound bodies; and a world
// that moved since the last step.
#include "PhysicsTestSupport.h"

using namespace eng;
using namespace phystest;

namespace {

class QueryTest : public PhysicsTest {
protected:
    static BoxCollider* Wall(const std::string& name, float z, int layer = 0, bool trigger = false)
    {
        GameObject* go = Make(name, glm::vec3(0, 0, z));
        go->SetLayer(layer);
        auto* box = WithCollider<BoxCollider>(go);
        box->SetIsTrigger(trigger);
        // The default box is 1 m wide, so the face towards the origin lies at z - 0.5.
        return box;
    }
    // The direction has length 2, yet the tests expect plain metres: a wall at z = 5 is hit at
    // distance 4.5, not 2.25.
    static Ray Forward() { return Ray(glm::vec3(0.0f), glm::vec3(0, 0, 2)); } // not normalised on purpose
};

TEST_F(QueryTest, RaycastReturnsTheNearestHit)
{
    BoxCollider* near = Wall("Near", 5.0f);
    Wall("Far", 10.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Forward(), hit));
    EXPECT_EQ(hit.collider.Get(), near);
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_EQ(hit.transform(), &near->transform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_LT(glm::length(hit.point - glm::vec3(0, 0, 4.5f)), 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);

    // The face is at 4.5, so a limit of 4.0 stops short of it and the 4.6 on the next line just
    // reaches it.
    EXPECT_FALSE(Physics::Raycast(Forward(), hit, 4.0f)) << "beyond maxDistance";
    EXPECT_TRUE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1), 4.6f));
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0, 0, -1))) << "nothing behind";
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0.0f))) << "no direction, no hit";
}

TEST_F(QueryTest, LayerMasksAndTriggersFilterHits)
{
    const int bottle = Layers::NameToLayer("Bottle");
    // The four walls stand in one line on the ray, each differing in layer or trigger flag, so the
    // name of the nearest hit tells which ones were filtered out.
    Wall("Trigger", 3.0f, 0, true);
    Wall("Bottle", 5.0f, bottle);
    Wall("Ignored", 7.0f, 2); // "Ignore Raycast"
    Wall("Back", 10.0f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Forward(), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Trigger") << "queries hit triggers by default";
    // Ignoring triggers for this one call lets the ray pass the wall at z = 3 and stop at the
    // next.
    ASSERT_TRUE(Physics::Raycast(Forward(), hit, INFINITY_F, Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Bottle");
    // The complement drops the Bottle and Default layers, which removes the three other walls. The
    // shift binds tighter than the or, so layer 2 is then added to that mask.
    ASSERT_TRUE(Physics::Raycast(Forward(), hit, INFINITY_F, ~LayerMask::GetMask({"Bottle", "Default"}) | 1 << 2));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ignored") << "an explicit mask may select Ignore Raycast";

    std::vector<RaycastHit> hits;
    // Three of the four walls: the default mask leaves out layer 2, and the trigger counts.
    EXPECT_EQ(Physics::RaycastAll(Forward(), hits), 3);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "Trigger");
    EXPECT_EQ(hits[1].collider->gameObject().name(), "Bottle");
    EXPECT_EQ(hits[2].collider->gameObject().name(), "Back");
    EXPECT_LT(hits[0].distance, hits[1].distance);

    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics::RaycastAll(Forward(), hits), 2);
    // The argument of the call wins over the global switch set just above, and all layers bring
    // back the wall on layer 2, so all four are hit.
    EXPECT_EQ(Physics::RaycastAll(Forward(), hits, INFINITY_F, Physics::ALL_LAYERS, QueryTriggerInteraction::Collide), 4);
    // This overload takes the limit and mask directly and returns the hits. Of the walls within 6
    // m only the one on Bottle passes the mask.
    EXPECT_EQ(Physics::RaycastAll(Forward(), 6.0f, LayerMask::GetMask({"Bottle"})).size(), 1u);
}

TEST_F(QueryTest, EveryShapeIsHitAtItsSurface)
{
    struct Case {
        const char* shape;
        float scale;
        float expected; // distance from the origin to the surface of an object at z = 5
    };
    // Each default shape has a half width of 0.5 across the ray, so the surface is at 5 - 0.5 *
    // scale. A sphere at scale 3 gives 5 - 1.5 = 3.5, a cylinder at 0.5 gives 4.75.
    const Case cases[] = {
        {"box", 1.0f, 4.5f},     {"sphere", 1.0f, 4.5f}, {"capsule", 1.0f, 4.5f}, {"cylinder", 1.0f, 4.5f},
        {"hull", 1.0f, 4.5f},    {"box", 2.0f, 4.0f},    {"sphere", 3.0f, 3.5f},  {"cylinder", 0.5f, 4.75f},
    };
    for (const Case& c : cases) {
        GameObject* go = Make("Shape", glm::vec3(0, 0, 5));
        go->transform().SetLocalScale(glm::vec3(c.scale));
        const std::string shape = c.shape;
        if (shape == "box")
            WithCollider<BoxCollider>(go);
        else if (shape == "sphere")
            WithCollider<SphereCollider>(go);
        else if (shape == "capsule")
            WithCollider<CapsuleCollider>(go);
        else if (shape == "cylinder")
            WithCollider<CylinderCollider>(go);
        else {
            std::vector<glm::vec3> cube;
            // The three low bits of i choose the sign on x, y and z, which yields all eight
            // corners; i = 5 gives (0.5, -0.5, 0.5).
            for (int i = 0; i < 8; ++i)
                cube.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
            cube.emplace_back(0.0f); // inner points do not change the hull
            WithCollider<MeshCollider>(go)->SetPoints(cube);
        }
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Forward(), hit)) << shape;
        // Hulls carry a small collision margin outside their points.
        EXPECT_NEAR(hit.distance, c.expected, shape == "hull" ? 5e-3f : 1e-3f) << shape << " x" << c.scale;
        // Clears the shape, as the next one is placed at the same spot.
        Engine::ResetAll();
    }
}

TEST_F(QueryTest, FlatMeshesTakeNoPartInPhysics)
{
    GameObject* go = Make("Flat", glm::vec3(0, 0, 5));
    // All four points lie in the plane z = 0, so they enclose no volume, and the ray through the
    // middle of the square meets nothing.
    WithCollider<MeshCollider>(go)->SetPoints({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1)));
    // New points on the same component take effect without a step, so a collider that was left out
    // can join the world later.
    go->GetComponent<MeshCollider>()->SetPoints({{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}});
    EXPECT_TRUE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1))) << "a tetrahedron has volume";
}

// The ray starts at the centre of each shape and has to leave through its far side, so a hit on an
// inner face would show up as a collider other than the wall ahead.
TEST_F(QueryTest, ARayStartingInsideAColliderDoesNotHitIt)
{
    BoxCollider* ahead = Wall("Ahead", 5.0f);
    for (const char* shape : {"box", "sphere", "capsule", "cylinder", "hull"}) {
        GameObject* around = Make("Around", glm::vec3(0.0f));
        const std::string s = shape;
        if (s == "box")
            WithCollider<BoxCollider>(around);
        else if (s == "sphere")
            WithCollider<SphereCollider>(around);
        else if (s == "capsule")
            WithCollider<CapsuleCollider>(around);
        else if (s == "cylinder")
            WithCollider<CylinderCollider>(around);
        else
            WithCollider<MeshCollider>(around)->SetPoints({{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Forward(), hit)) << shape;
        EXPECT_EQ(hit.collider.Get(), ahead) << shape;
        // Removed at once, so the next shape surrounds the origin alone.
        DestroyImmediate(around);
    }
}

// Two child colliders share the parent's body. Each ray must name the child it struck, while the
// body is the parent's; the distances are 5 - 0.2 = 4.8 at the cap and 5 - 0.3 = 4.7 at the
// cylinder.
TEST_F(QueryTest, HitsOnACompoundNameTheChildColliderAndTheBody)
{
    GameObject* bottle = Make("Bottle", glm::vec3(0, 0, 5));
    Rigidbody* rb = Body(bottle, 1.0f, true);
    GameObject* body = Make("Body", glm::vec3(0, 0, 5), &bottle->transform());
    WithCollider<CylinderCollider>(body)->SetRadius(0.3f);
    GameObject* cap = Make("Cap", glm::vec3(0, 2, 5), &bottle->transform());
    auto* capCollider = WithCollider<SphereCollider>(cap);
    capCollider->SetRadius(0.2f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0, 2, 0), glm::vec3(0, 0, 1)), hit));
    EXPECT_EQ(hit.collider.Get(), capCollider);
    EXPECT_EQ(hit.rigidbody.Get(), rb);
    EXPECT_NEAR(hit.distance, 4.8f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0, 0, 0), glm::vec3(0, 0, 1)), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Body");
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
}

// No step runs between the wall's changes and the casts, so a query has to pick up changed
// transforms by itself.
TEST_F(QueryTest, QueriesSeeTheWorldAsTheTransformsLeftIt)
{
    BoxCollider* wall = Wall("Wall", 5.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Forward(), hit));
    wall->transform().SetPosition(glm::vec3(0, 0, 8));
    ASSERT_TRUE(Physics::Raycast(Forward(), hit)) << "a moved static collider";
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    // Three times the depth puts the near face at 8 - 1.5 = 6.5.
    wall->transform().SetLocalScale(glm::vec3(1, 1, 3));
    ASSERT_TRUE(Physics::Raycast(Forward(), hit)) << "and a rescaled one";
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);

    wall->gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Forward(), hit)) << "inactive objects are out of the world";
    wall->gameObject().SetActive(true);
    EXPECT_TRUE(Physics::Raycast(Forward(), hit));

    GameObject* ball = Make("Ball", glm::vec3(3, 5, 0));
    WithCollider<SphereCollider>(ball);
    Body(ball);
    Steps(25); // falls 0.5 * 9.81 * 0.5^2 = 1.2 m or so
    // The height is read from the transform and compared with what the ray finds, so the test does
    // not depend on how far the ball fell.
    const float y = ball->transform().position().y;
    // Cast upwards from below, the ray meets the underside of the ball, one radius of 0.5 under
    // its centre.
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(3, -10, 0), glm::vec3(0, 1, 0)), hit)) << "a body after its steps";
    EXPECT_NEAR(hit.point.y, y - 0.5f, 1e-3f);
}

} // namespace
