// Steady-state fixed steps must not touch the heap: counted through the global allocator.
#include "PhysicsTestSupport.h"

#include "tests/support/AllocationCounter.h"

using testsupport::g_allocations;
using testsupport::g_counting;

using namespace eng;
using namespace phystest;

namespace {

TEST_F(PhysicsTest, SteadyStateStepsDoNotAllocate)
{
    Ground();
    for (int i = 0; i < 10; ++i) {
        // Ten bottles stand from x = -2.5 to 2.0. With height 0.6 and centre at y = 0.3 their
        // undersides begin on the ground, so they have no drop to settle from.
        GameObject* bottle = Make("Bottle", glm::vec3(static_cast<float>(i) * 0.5f - 2.5f, 0.3f, 0));
        bottle->AddComponent<CylinderCollider>()->SetRadius(0.12f);
        bottle->GetComponent<CylinderCollider>()->SetHeight(0.6f);
        Body(bottle);
        GameObject* target = Make("Target", glm::vec3(static_cast<float>(i) * 0.5f - 2.5f, 0.62f, 0), &bottle->transform());
        target->AddComponent<SphereCollider>()->SetRadius(0.05f);
        target->GetComponent<SphereCollider>()->SetIsTrigger(true);
    }
    GameObject* foot = Make("Foot", glm::vec3(-3, 0.4f, 0));
    foot->AddComponent<SphereCollider>()->SetRadius(0.05f);
    Body(foot, 1.0f, true);
    // Moves the foot 0.02 m a step from x = -3.0 to -2.02, across the first bottle's place at
    // -2.5, then jumps back. The pattern repeats every 50 steps, so the 100 counted ones hold two
    // full rounds.
    auto swing = [foot](int i) { foot->transform().SetPosition(glm::vec3(-3.0f + 0.02f * static_cast<float>(i % 50), 0.4f, 0)); };
    RaycastHit hit;
    for (int i = 0; i < 120; ++i) { // settle, and let every buffer reach its size
        swing(i);
        Steps(1);
        Physics::Raycast(Ray(glm::vec3(0, 0.3f, -5), glm::vec3(0, 0, 1)), hit);
    }
    // Zeroed before counting is switched on, so the 120 warm-up steps do not matter.
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i) {
        swing(i);
        Steps(1);
        Physics::Raycast(Ray(glm::vec3(0, 0.3f, -5), glm::vec3(0, 0, 1)), hit);
    }
    // Counting stops before the check, since GoogleTest may itself allocate.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

} // namespace
