// The world as a whole: when it runs, what leaves it, compounds and hierarchy changes,
// files and copies, the settings file, and determinism.
#include "PhysicsTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/World.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace eng;
using namespace phystest;
using ::testing::HasSubstr;

namespace {

// Checks the physics world from outside: object counts, raycasts and attached bodies show whether
// changes to game objects have reached it. WorldTest covers when the world runs, how colliders
// join bodies, loading and copying, and repeatability; SettingsTest adds a temporary asset
// directory and a log sink for the settings file. Some changes must be visible to a raycast
// without a step, while a destruction asked for with Destroy needs the end of a frame. RunScene
// clears the engine at its start and leaves its scene standing, so its caller can still look at
// the result.
class WorldTest : public PhysicsTest {};

TEST_F(WorldTest, TheWorldStartsWithTheFirstColliderAndStopsWithTheLast)
{
    EXPECT_FALSE(Physics::IsRunning());
    GameObject* a = Make("A", glm::vec3(0.0f));
    WithCollider<BoxCollider>(a);
    EXPECT_TRUE(Physics::IsRunning());
    GameObject* b = Make("B", glm::vec3(3, 0, 0));
    // A body without any collider: it has to keep the world alive on its own once A is gone.
    Body(b);
    DestroyImmediate(a);
    EXPECT_TRUE(Physics::IsRunning()) << "a body keeps it going";
    // Destroy waits for the end of the frame, unlike DestroyImmediate above, so a step has to pass
    // before the world can stop.
    Destroy(b);
    Steps(1);
    EXPECT_FALSE(Physics::IsRunning()) << "gone at the end of the frame that destroyed the last one";

    WithCollider<SphereCollider>(Make("C", glm::vec3(0.0f)));
    Engine::ResetAll();
    EXPECT_FALSE(Physics::IsRunning()) << "Engine::ResetAll tears it down";

    // An explicit Init starts the world even with nothing in it, and it then runs until Shutdown.
    Physics::Init();
    EXPECT_TRUE(Physics::IsRunning());
    Physics::Shutdown();
    EXPECT_FALSE(Physics::IsRunning());
}

TEST_F(WorldTest, SwitchedOffAndDestroyedPartsLeaveTheWorld)
{
    Ground();
    GameObject* bottle = Make("Bottle", glm::vec3(0, 1, 0));
    Body(bottle);
    auto* body = WithCollider<CylinderCollider>(bottle);
    GameObject* cap = Make("Cap", glm::vec3(0, 2.1f, 0), &bottle->transform());
    WithCollider<SphereCollider>(cap)->SetIsTrigger(true);
    Steps(1);
    // The cylinder is part of the bottle's body and adds no object of its own, but the trigger on
    // the child is counted separately.
    EXPECT_EQ(Physics::DebugObjectCount(), 3) << "ground, the bottle's body and its trigger";

    // One part is switched off by component and the other by game object; both ways must take the
    // shape out.
    body->SetEnabled(false);
    cap->SetActive(false);
    Steps(1);
    EXPECT_EQ(Physics::DebugObjectCount(), 2) << "the body stays, without shapes";
    body->SetEnabled(true);
    cap->SetActive(true);
    Steps(1);
    EXPECT_EQ(Physics::DebugObjectCount(), 3);

    // Deactivating the parent also takes out the child's trigger, which leaves the ground alone.
    bottle->SetActive(false);
    Steps(1);
    EXPECT_EQ(Physics::DebugObjectCount(), 1);
    bottle->SetActive(true);
    Steps(1);
    EXPECT_EQ(Physics::DebugObjectCount(), 3);

    // The count stays at 3 but is made up differently: ground, a static cylinder and the static
    // trigger. The count alone can't show the change, so the ray below checks that the cylinder it
    // hits no longer has a body.
    DestroyImmediate(bottle->GetComponent<Rigidbody>());
    Steps(1);
    EXPECT_EQ(Physics::DebugObjectCount(), 3) << "without its body the bottle's colliders are static";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0, 1, -5), glm::vec3(0, 0, 1)), hit));
    EXPECT_FALSE(hit.rigidbody);
    // The cap goes with its parent, so both of the bottle's objects must disappear.
    Destroy(bottle);
    Steps(1);
    EXPECT_EQ(Physics::DebugObjectCount(), 1);
}

TEST_F(WorldTest, ChildCollidersFormTheBodyWithTheirLossyScale)
{
    GameObject* root = Make("Root", glm::vec3(0, 0, 0));
    root->transform().SetLocalScale(glm::vec3(2.0f));
    Rigidbody* rb = Body(root, 1.0f, true);
    GameObject* part = Make("Part", glm::vec3(0, 0, 5), &root->transform());
    part->transform().SetLocalScale(glm::vec3(1, 1, 1.5f));
    WithCollider<BoxCollider>(part);
    RaycastHit hit;
    // No step has run since the objects were made, so the query itself has to see them. The near
    // face is at 5 - 1.5 = 3.5.
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0.0f), glm::vec3(0, 0, 1)), hit));
    EXPECT_NEAR(hit.distance, 5.0f - 0.5f * 2.0f * 1.5f, 1e-3f) << "a unit box scaled 2 by its parent, 1.5 by itself";
    EXPECT_EQ(hit.rigidbody.Get(), rb);

    root->transform().SetLocalScale(glm::vec3(1.0f));
    // Halving the root's scale also pulls the part in to z = 2.5, because its local position is
    // scaled by the parent. Putting it back at 5 leaves the shape's size as the one difference:
    // 0.5 * 1.5 = 0.75.
    part->transform().SetPosition(glm::vec3(0, 0, 5));
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0.0f), glm::vec3(0, 0, 1)), hit));
    EXPECT_NEAR(hit.distance, 5.0f - 0.75f, 1e-3f) << "scale changes rebuild the shape";
}

TEST_F(WorldTest, AChildBodyOwnsItsCollidersAndCanBeDetached)
{
    Ground();
    GameObject* bottle = Make("Bottle", glm::vec3(0, 0.5f, 0));
    WithCollider<BoxCollider>(bottle)->SetSize(glm::vec3(0.4f, 1.0f, 0.4f));
    Rigidbody* bottleBody = Body(bottle, 1.0f, true);
    GameObject* cap = Make("Cap", glm::vec3(0, 1.05f, 0), &bottle->transform());
    WithCollider<BoxCollider>(cap)->SetSize(glm::vec3(0.2f, 0.1f, 0.2f));
    Rigidbody* capBody = Body(cap, 1.0f, true);
    // A collider belongs to the nearest body at or above it, so the cap's collider must not join
    // the bottle although the bottle is its parent.
    EXPECT_EQ(cap->GetComponent<BoxCollider>()->attachedRigidbody(), capBody);
    EXPECT_EQ(bottle->GetComponent<BoxCollider>()->attachedRigidbody(), bottleBody);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0, 1.05f, -5), glm::vec3(0, 0, 1)), hit));
    EXPECT_EQ(hit.rigidbody.Get(), capBody);

    // The cap is knocked off: detached from the bottle, dynamic, pushed up and spun.
    capBody->SetIsKinematic(false);
    // Detaching must keep the world position: the cap goes on from y = 1.05, on top of the bottle.
    cap->transform().SetParent(nullptr);
    capBody->AddForce(glm::vec3(1.5f, 1.5f, 0), ForceMode::Impulse);
    capBody->SetAngularVelocity(glm::vec3(0, 270, 0));
    // With 1 kg the impulse gives 1.5 m/s upwards. After 0.1 s the cap is at about 1.05 + 0.15 -
    // 0.06 = 1.14, so a limit of 1.1 shows that it really rose.
    Steps(5);
    EXPECT_GT(cap->transform().position().y, 1.1f);
    EXPECT_TRUE(Approximately(bottle->transform().position(), glm::vec3(0, 0.5f, 0))) << "the bottle stays put";
    Steps(150);
    // Half the cap's height of 0.1, so it must end up lying flat.
    EXPECT_NEAR(cap->transform().position().y, 0.05f, 0.02f) << "the cap lands on the ground";
    EXPECT_GT(cap->transform().position().x, 0.3f);

    // A collider moved under another body joins that body.
    GameObject* loose = Make("Loose", glm::vec3(5, 3, 0));
    WithCollider<SphereCollider>(loose);
    // Loose has no body of its own, so the new parent's body becomes its owner. It keeps its place
    // in the world, and the ray below finds it at (5, 3) as part of the bottle.
    loose->transform().SetParent(&bottle->transform());
    Steps(1);
    EXPECT_EQ(loose->GetComponent<SphereCollider>()->attachedRigidbody(), bottleBody);
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(5, 3, -5), glm::vec3(0, 0, 1)), hit));
    EXPECT_EQ(hit.rigidbody.Get(), bottleBody);
}

TEST_F(WorldTest, BodiesAndCollidersLoadFromFilesAndCopy)
{
    const char* text = R"({
      "name": "Bottle", "layer": "Bottle",
      "transform": {"position": [0, 2, 0]},
      "components": [
        {"type": "Rigidbody", "mass": 2.5, "drag": 0.1, "angularDrag": 0.2, "useGravity": false,
         "isKinematic": true, "constraints": 122, "maxAngularVelocity": 3},
        {"type": "CylinderCollider", "center": [0, 0.5, 0], "radius": 0.25, "height": 1, "direction": 1}
      ],
      "children": [
        {"name": "Cap", "transform": {"position": [0, 1.1, 0]},
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.2, 0.2, 0.2]},
                        {"type": "CapsuleCollider", "radius": 0.1, "height": 0.3, "direction": 2},
                        {"type": "MeshCollider", "points": [[0,0,0],[0.1,0,0],[0,0.1,0],[0,0,0.1]]},
                        {"type": "SphereCollider", "radius": 0.05, "center": [0, 0.1, 0]}]}
      ]})";
    // Loaded into the template scene, so these components hold their values without starting the
    // world. The values differ from one another where possible, which makes a mixed-up field show.
    LoadResult loaded = ObjectFile::LoadTreeText(text, "Bottle.json", *World::Get().templateScene());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    GameObject* tpl = loaded.roots.at(0);
    EXPECT_FALSE(Physics::IsRunning()) << "templates take no part in physics";

    // The copy is checked field by field, because a value can be lost either while reading the
    // file or while copying.
    GameObject* copy = Instantiate(*tpl);
    auto* rb = copy->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.1f);
    EXPECT_FLOAT_EQ(rb->angularDrag(), 0.2f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), static_cast<RigidbodyConstraints>(122));
    EXPECT_FLOAT_EQ(rb->maxAngularVelocity(), 3.0f);
    EXPECT_EQ(copy->layer(), Layers::NameToLayer("Bottle"));
    auto* cylinder = copy->GetComponent<CylinderCollider>();
    EXPECT_FLOAT_EQ(cylinder->radius(), 0.25f);
    EXPECT_FLOAT_EQ(cylinder->height(), 1.0f);
    EXPECT_TRUE(Approximately(cylinder->center(), glm::vec3(0, 0.5f, 0)));
    Transform* cap = copy->transform().Find("Cap");
    EXPECT_TRUE(cap->gameObject().GetComponent<BoxCollider>()->isTrigger());
    EXPECT_EQ(cap->gameObject().GetComponent<CapsuleCollider>()->direction(), 2);
    // Four points that don't lie in one plane, the fewest that enclose a volume.
    EXPECT_EQ(cap->gameObject().GetComponent<MeshCollider>()->points().size(), 4u);
    EXPECT_FLOAT_EQ(cap->gameObject().GetComponent<SphereCollider>()->radius(), 0.05f);

    RaycastHit hit;
    // Aimed at y = 2 + 0.5, the cylinder's centre with its offset. The surface lies at z = -0.25,
    // which is 4.75 from the start; again no step has run since the copy was made.
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0, 2.5f, -5), glm::vec3(0, 0, 1)), hit));
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f) << "the cylinder's centre offset and radius";
    EXPECT_EQ(hit.rigidbody.Get(), rb);
}

// Points the asset directory at a folder of its own for the running test and collects error lines,
// so a test can write physics.json, load it and read what was reported.
class SettingsTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The test's name is part of the path, so different tests don't overwrite each other's
        // file.
        m_dir = std::filesystem::temp_directory_path() /
                ("vantrel-physics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
        Resources::SetAssetDir(m_dir.string());
        // The sink captures this, so TearDown has to remove it before the fixture is destroyed.
        // Lines of other levels are dropped, which lets the tests count errors exactly.
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error)
                m_errors.emplace_back(line);
        });
    }
    void TearDown() override
    {
        Log::SetSink(nullptr);
        std::filesystem::remove_all(m_dir);
        PhysicsTest::TearDown();
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // LoadSettings reads it. Opening it replaces the earlier text.
    void Write(const std::string& text) { std::ofstream(m_dir / "physics.json") << text; }

    std::filesystem::path m_dir;
    std::vector<std::string> m_errors;
};

TEST_F(SettingsTest, BrokenSettingsFilesChangeNothingAndSayWhere)
{
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {R"({"layers": [{"layer": 40, "name": "Far"}]})", "layers[0].layer"},
        {R"({"layers": [{"layer": 10, "name": ""}]})", "layers[0].name"},
        {R"({"layers": [{"layer": 10, "name": "A"}, {"layer": 10, "name": "B"}]})", "layers[1].layer"},
        {R"({"layers": [{"layer": 10, "name": "Default"}]})", "layers[0].name"},
        {R"({"ignoreCollisions": [["Player", "Nowhere"]]})", "ignoreCollisions[0][1]"},
        {R"({"ignoreCollisions": [["Player"]]})", "ignoreCollisions[0]"},
        {R"({"gravity": [0, "down", 0]})", "gravity[1]"},
        {R"({"gravity": [0, -9.81, 0], "colour": 1})", "colour"},
        {R"({"layers": [)", "not valid JSON: line 1, column 13: syntax error"},
        {R"({"gravity": [0, -1e400, 0]})", "not valid JSON: line 1, column 22: a number out of range"},
        {R"([1, 2])", "must be an object"},
    };
    const int player = Layers::NameToLayer("Player");
    const int bottle = Layers::NameToLayer("Bottle");
    for (const Case& c : cases) {
        Write(c.text);
        m_errors.clear();
        EXPECT_FALSE(Physics::LoadSettings()) << c.text;
        ASSERT_EQ(m_errors.size(), 1u) << c.text;
        EXPECT_THAT(m_errors[0], HasSubstr("physics.json")) << c.text;
        EXPECT_THAT(m_errors[0], HasSubstr(c.where)) << c.text;
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(player, bottle)) << "the matrix is untouched: " << c.text;
        EXPECT_EQ(Layers::NameToLayer("A"), -1);
        EXPECT_FLOAT_EQ(Physics::gravity().y, -9.81f);
    }

    std::filesystem::remove(m_dir / "physics.json");
    m_errors.clear();
    EXPECT_FALSE(Physics::LoadSettings());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_THAT(m_errors[0], HasSubstr("physics.json not found"));
}

TEST_F(SettingsTest, AGoodFileDefinesLayersMatrixAndGravity)
{
    // The pairs use names defined in the same file as well as a plain number, so layers have to be
    // known before the pairs are resolved.
    Write(R"({"gravity": [0, -2, 0],
              "layers": [{"layer": 12, "name": "Obstacle"}, {"layer": 13, "name": "Bottle2"}],
              "ignoreCollisions": [["Obstacle", "Bottle2"], ["Obstacle", 0]]})");
    ASSERT_TRUE(Physics::LoadSettings()) << (m_errors.empty() ? "" : m_errors[0]);
    EXPECT_EQ(Layers::NameToLayer("Obstacle"), 12);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(12, 13));
    // The file lists this pair as Obstacle, 0; asking in the other order checks that the matrix is
    // symmetric.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 12));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::NameToLayer("Player"), Layers::NameToLayer("Bottle")))
        << "a loaded matrix replaces the old one";
    EXPECT_FLOAT_EQ(Physics::gravity().y, -2.0f);
}

// Positions and rotations of every body after a busy scene, as a hash of their bits.
uint64_t RunScene()
{
    // Starts from an empty engine, so nothing from an earlier run can influence this one.
    Engine::ResetAll();
    PhysicsTest::Ground();
    std::vector<Rigidbody*> bodies;
    // Three layers of four by two. For i = 13: column 1 gives x = -0.25, row 1 gives z = 0.45 and
    // layer 1 gives y = 1.7.
    for (int i = 0; i < 24; ++i) {
        const float x = static_cast<float>(i % 4) * 0.45f - 0.7f;
        const float z = static_cast<float>((i / 4) % 2) * 0.45f;
        GameObject* go = PhysicsTest::Make("B" + std::to_string(i), glm::vec3(x, 0.6f + static_cast<float>(i / 8) * 1.1f, z));
        // Everything varies with i by fixed formulas and not by random numbers, so both runs get
        // identical input.
        go->transform().SetEulerAngles(glm::vec3(0, static_cast<float>(i) * 17.0f, static_cast<float>(i % 3) * 5.0f));
        if (i % 3 == 0)
            go->AddComponent<CylinderCollider>()->SetRadius(0.2f);
        else if (i % 3 == 1)
            go->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.4f, 1.0f, 0.4f));
        else
            go->AddComponent<CapsuleCollider>()->SetRadius(0.2f);
        bodies.push_back(PhysicsTest::Body(go, 1.0f + static_cast<float>(i % 5)));
    }
    GameObject* pusher = PhysicsTest::Make("Pusher", glm::vec3(-3, 0.5f, 0.2f));
    pusher->AddComponent<SphereCollider>()->SetRadius(0.4f);
    PhysicsTest::Body(pusher, 1.0f, true);
    uint64_t hash = 1469598103934665603ull;
    // Hashes the exact bits, so even a difference in the last bit of one float changes the input.
    // Multiplying after each xor makes the order count too; memcpy reads the bits without breaking
    // the aliasing rules.
    auto mix = [&hash](float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    };
    // The pusher moves 300 * 0.05 = 15 m, from x = -3 to 12, straight through the pile around x =
    // 0. One frame of DT per move keeps the two in lockstep.
    for (int step = 0; step < 300; ++step) {
        pusher->transform().Translate(glm::vec3(0.05f, 0, 0), true);
        Engine::RunFrames(1, DT);
    }
    // Goes through the bodies in the order they were created, which is the same in both runs; the
    // hash depends on it.
    for (Rigidbody* rb : bodies) {
        const glm::vec3 p = rb->transform().position();
        const glm::quat q = rb->transform().rotation();
        for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
            mix(v);
    }
    return hash;
}

TEST_F(WorldTest, TheSameInputsGiveTheSameWorld)
{
    const uint64_t first = RunScene();
    const uint64_t second = RunScene();
    EXPECT_EQ(first, second);
    EXPECT_NE(first, 0u);
    // The scene did something: the pusher went through the pile.
    bool moved = false;
    // Looks at the scene left by the second run. Two worlds in which nothing moves would also give
    // equal hashes, so B0 must have left its starting place by more than 0.3.
    ForEachGameObject([&moved](GameObject& go) {
        if (go.name() == "B0")
            moved = glm::length(go.transform().position() - glm::vec3(-0.7f, 0.6f, 0.0f)) > 0.3f;
    }, true);
    EXPECT_TRUE(moved);
}

} // namespace
