// Visits that only read an object's fields (the original of a copy, the walk over live
// references when templates are released) leave its physics as it was: a body at rest
// is not rebuilt, woken or teleported by being read.
#include "PhysicsTestSupport.h"

#include "engine/core/ObjectFile.h"

#include <functional>

using namespace eng;
using namespace phystest;

namespace {

class ReadOnlyVisitTest : public PhysicsTest {};

struct ReadCase {
    const char* what;
    std::function<void(GameObject& bottle)> read;
};

TEST_F(ReadOnlyVisitTest, ABodyAtRestStaysAsleepAndInPlaceWhenItIsOnlyRead)
{
    const ReadCase cases[] = {
        {"a copy of it is made",
         [](GameObject& bottle) {
             GameObject* copy = Instantiate(bottle);
             ASSERT_NE(copy, nullptr);
             copy->transform().SetPosition(glm::vec3(10, 0.5f, 0));
         }},
        {"templates are released at a scene change", [](GameObject&) { ReleaseUnusedTemplates("Next"); }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::ResetAll();
        ASSERT_TRUE(Physics::LoadSettings());
        Ground();
        // A bottle-like body of two solids: its shape is a compound.
        GameObject* bottle = Make("Bottle", glm::vec3(0, 0.5f, 0));
        WithCollider<BoxCollider>(bottle)->SetSize(glm::vec3(0.4f, 1, 0.4f));
        GameObject* neck = Make("Neck", glm::vec3(0, 1.1f, 0), &bottle->transform());
        WithCollider<SphereCollider>(neck)->SetRadius(0.1f);
        Rigidbody* rb = Body(bottle);
        Steps(150);
        ASSERT_TRUE(rb->IsSleeping()) << "it came to rest";
        const glm::vec3 at = bottle->transform().position();
        const uint32_t version = bottle->transform().version();

        c.read(*bottle);
        EXPECT_EQ(bottle->transform().version(), version) << "reading a transform is no move";
        Steps(1);
        EXPECT_TRUE(rb->IsSleeping()) << "reading its fields woke it";
        EXPECT_EQ(bottle->transform().position(), at);
    }
}

} // namespace
