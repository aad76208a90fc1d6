#include "CoreTestSupport.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace eng;
using namespace coretest;
using ::testing::ElementsAre;

// The JSON in TestObjectFiles.cpp names this type as \"Recorder\", and that source has no
// registration of its own.
ENG_REGISTER_COMPONENT(coretest::Recorder)

namespace {

// Creates and destroys an object from its own Update, to probe same-frame behaviour.
class Spawner : public Behaviour {
public:
    void Update() override
    {
        // Limits spawning to the first frame; without it the second frame would add another object
        // and its hooks to the log.
        if (Time::frameCount == 1) {
            GameObject* child = GameObject::Create("Spawned");
            child->AddComponent<Recorder>();
        }
    }
};

TEST_F(EngineTest, HooksRunInTheDocumentedFrameOrder)
{
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable"));

    // 1/50 s: exactly one fixed step.
    Engine::Frame(0.02f);
    EXPECT_THAT(Take(), ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnOverlay"));

    // Time scale 0: no fixed step, Update still runs.
    Time::timeScale = 0.0f;
    Engine::Frame(0.02f);
    // Start is missing because it already ran in the previous frame; it is called once per
    // component.
    EXPECT_THAT(Take(), ElementsAre("A.Update", "A.LateUpdate", "A.OnOverlay"));
}

TEST_F(EngineTest, StartRunsBeforeFirstUpdateEvenWhenCreatedDuringUpdate)
{
    GameObject::Create("Spawner")->AddComponent<Spawner>();
    Engine::Frame(1.0f / 60.0f);
    // Created during frame 1's Update: Awake at once, Start and Update on frame 2.
    EXPECT_THAT(Take(), ElementsAre("Spawned.Awake", "Spawned.OnEnable"));
    Engine::Frame(1.0f / 60.0f);
    auto calls = Take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "Spawned.Start");
    // The first 1/60 s is shorter than a fixed step. After the second frame 0.033 s have built up,
    // enough for one step, which comes after Start and before Update.
    EXPECT_EQ(calls[1], "Spawned.FixedUpdate");
}

// Destroys its own object from Awake, as duplicates of a single-instance manager do.
class SelfDestroyer : public Recorder {
public:
    void Awake() override
    {
        Recorder::Awake();
        // Destroy only marks the object here, so Awake can return normally and the component
        // remains valid until the end of the frame.
        Destroy(&gameObject());
    }
};

TEST_F(EngineTest, AnObjectDestroyedBeforeItsFirstFrameNeverStarts)
{
    GameObject::Create("D")->AddComponent<SelfDestroyer>();
    Engine::RunFrames(2);
    // OnEnable still follows Awake because destruction is deferred, and the enable is then matched
    // by a disable. Start and the updates are absent even though two frames ran.
    EXPECT_THAT(Take(), ElementsAre("D.Awake", "D.OnEnable", "D.OnDisable", "D.OnDestroy"));
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadNone)
{
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    Ref<Recorder> comp(go->GetComponent<Recorder>());
    Engine::Frame(0.02f);
    // Discards the hooks of the first frame, so that the lists below begin at the Destroy.
    Take();

    Destroy(go);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_TRUE(go->IsDestroying());
    // Update and FlushDestroyed are called separately here, instead of through Engine::Frame, to
    // look at the state between them.
    World::Get().Update(); // the rest of the frame still sees it
    EXPECT_THAT(Take(), ElementsAre("A.Update"));
    World::Get().FlushDestroyed();
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "A.OnDestroy"));
    // Both refs turn empty when the object goes. The raw pointer go gets no such notice and must
    // not be used from here on.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(comp.Get(), nullptr);
}

TEST_F(EngineTest, DeactivationDisablesChildrenAndReactivationReplaysEnable)
{
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    child->AddComponent<Recorder>();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own switch and is left alone by the parent; activeInHierarchy
    // also takes the ancestors into account.
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    // Awake appears once, while OnEnable is repeated on reactivation.
    EXPECT_THAT(Take(), ElementsAre("C.Awake", "C.OnEnable", "C.OnDisable", "C.OnEnable"));

    // An object created inactive is not awoken until first activated.
    GameObject* sleeper = GameObject::Create("S");
    // Has to happen before the component is added, since adding one to an active object awakes it
    // at once.
    sleeper->SetActive(false);
    sleeper->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    sleeper->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("S.Awake", "S.OnEnable"));
}

TEST_F(EngineTest, DisabledBehaviourSkipsUpdateButAwakes)
{
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    go->SetActive(true);
    Engine::Frame(0.02f);
    // Awake depends on the object being active, not on the component being enabled. OnEnable and
    // Start wait for the component.
    EXPECT_THAT(Take(), ElementsAre("A.Awake"));
    r->SetEnabled(true);
    Engine::Frame(0.001f);
    EXPECT_THAT(Take(), ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.OnOverlay"));
}

TEST_F(EngineTest, UpdatesFollowHierarchyOrder)
{
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* a1 = GameObject::Create("A1", &a->transform());
    // Added in an order that differs from the hierarchy, so the expected list cannot come from the
    // order of creation.
    for (GameObject* go : {b, a1, a})
        go->AddComponent<Recorder>();
    Engine::Frame(0.001f);
    Take();
    World::Get().Update();
    EXPECT_THAT(Take(), ElementsAre("A.Update", "A1.Update", "B.Update"));
    // Moves B ahead of A among the roots; A1 still follows its parent.
    b->transform().SetSiblingIndex(0);
    World::Get().Update();
    EXPECT_THAT(Take(), ElementsAre("B.Update", "A.Update", "A1.Update"));
}

// Switching objects off and on, also a parent of another and also twice before a pass,
// leaves the others and the returning ones in hierarchy order.
TEST_F(EngineTest, ObjectsSwitchedOffAndOnKeepTheHierarchyOrder)
{
    GameObject* a = GameObject::Create("A");
    GameObject* a1 = GameObject::Create("A1", &a->transform());
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    for (GameObject* go : {c, b, a1, a})
        go->AddComponent<Recorder>();
    Engine::Frame(0.001f);
    Take();
    a->SetActive(false);
    c->SetActive(false);
    World::Get().Update();
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "A1.OnDisable", "C.OnDisable", "B.Update"));
    c->SetActive(true);
    World::Get().Update();
    EXPECT_THAT(Take(), ElementsAre("C.OnEnable", "B.Update", "C.Update"));
    a1->SetActive(false);
    a->SetActive(true);
    World::Get().Update();
    EXPECT_THAT(Take(), ElementsAre("A.OnEnable", "A.Update", "B.Update", "C.Update"));
    a1->SetActive(true);
    b->SetActive(false);
    b->SetActive(true);
    World::Get().Update();
    EXPECT_THAT(Take(), ElementsAre("A1.OnEnable", "B.OnDisable", "B.OnEnable", "A.Update", "A1.Update", "B.Update",
                                    "C.Update"));
}

// Objects switched on, moved or given components join the order where the hierarchy
// puts them, without a rebuild: after every one of many switches, moves and additions
// (objects with and without components, nested, first and last, some coming back after
// going off, some moved while off) the Updates run in hierarchy order.
TEST_F(EngineTest, ManySwitchesAndMovesKeepTheUpdatesInHierarchyOrder)
{
    std::vector<GameObject*> all;
    for (int r = 0; r < 3; ++r) {
        GameObject* root = GameObject::Create("R" + std::to_string(r));
        all.push_back(root);
        for (int c = 0; c < 3; ++c) {
            GameObject* child = GameObject::Create(root->name() + "C" + std::to_string(c), &root->transform());
            all.push_back(child);
            for (int g = 0; g < 2; ++g)
                all.push_back(GameObject::Create(child->name() + "G" + std::to_string(g), &child->transform()));
        }
    }
    for (size_t i = 0; i < all.size(); ++i)
        if (i % 4 != 1) // some objects have only their transform
            all[i]->AddComponent<Recorder>();
    const auto expected = [&] {
        std::vector<std::string> names;
        ForEachGameObject([&](GameObject& go) {
            std::vector<Recorder*> recorders;
            go.GetComponents(recorders);
            names.insert(names.end(), recorders.size(), go.name() + ".Update");
        }, false);
        return names;
    };
    const auto updates = [] {
        std::vector<std::string> out;
        for (const std::string& call : Take())
            if (call.size() > 7 && call.compare(call.size() - 7, 7, ".Update") == 0)
                out.push_back(call);
        return out;
    };
    Engine::Frame(0.02f);
    Take();
    uint32_t seed = 12345;
    for (int step = 0; step < 300; ++step) {
        seed = seed * 1664525u + 1013904223u;
        GameObject* go = all[(seed >> 8) % all.size()];
        if (step % 7 == 6) {
            // A new object, or one more component on one (also on a switched-off one).
            GameObject* at = all[(seed >> 16) % all.size()];
            if (step % 2 == 0)
                at = GameObject::Create("N" + std::to_string(step), &at->transform());
            at->AddComponent<Recorder>();
            all.push_back(at);
        } else if (step % 3 == 2) {
            GameObject* to = all[(seed >> 16) % all.size()];
            Transform* parent = to == go || to->transform().IsChildOf(&go->transform()) ? nullptr : &to->transform();
            go->transform().SetParent(parent, step % 2 == 0);
        } else {
            go->SetActive(!go->activeSelf());
        }
        Engine::Frame(0.02f);
        ASSERT_EQ(updates(), expected()) << "after step " << step << " on " << go->name();
    }
}

// Has Update only, through a base that has no hooks of its own.
class QuietBase : public Behaviour {};
class OnlyUpdate : public QuietBase {
public:
    void Update() override { Calls().push_back(gameObject().name() + ".Update"); }
};

// The passes leave out what has only the empty default of a hook, and what is left keeps
// the hierarchy order through moves and new objects.
TEST_F(EngineTest, PassesSkipEmptyHooksAndKeepHierarchyOrder)
{
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    a->AddComponent<Recorder>();
    b->AddComponent<OnlyUpdate>();
    c->AddComponent<Recorder>();
    for (int i = 0; i < 3; ++i)
        Engine::Frame(0.02f);
    Take();
    World::Get().Update();
    World::Get().LateUpdate();
    EXPECT_THAT(Take(), ElementsAre("A.Update", "B.Update", "C.Update", "A.LateUpdate", "C.LateUpdate"));

    b->transform().SetSiblingIndex(0);
    GameObject* d = GameObject::Create("D");
    d->AddComponent<OnlyUpdate>();
    d->AddComponent<Recorder>();
    Engine::Frame(0.02f);
    Take();
    World::Get().Update();
    World::Get().LateUpdate();
    EXPECT_THAT(Take(), ElementsAre("B.Update", "A.Update", "C.Update", "D.Update", "D.Update", "A.LateUpdate",
                                    "C.LateUpdate", "D.LateUpdate"));
}

TEST_F(EngineTest, LookupsWalkChildrenDepthFirstAndHonourInactive)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", &root->transform());
    GameObject* a1 = GameObject::Create("A1", &a->transform());
    GameObject* b = GameObject::Create("B", &root->transform());
    a1->AddComponent<Recorder>()->m_value = 1;
    b->AddComponent<Recorder>()->m_value = 2;
    // A1 sits deeper than B but is found first, because the whole branch under A is searched
    // before B.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->m_value, 1);
    a->SetActive(false);
    // A1 is skipped because its parent is inactive, although its own switch is on. Passing true
    // brings it back into the search.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->m_value, 2);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true)->m_value, 1);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(root->transform().Find("A/A1"), &a1->transform());
    // The search upwards begins with the object itself, and A1 has a Recorder of its own.
    EXPECT_EQ(a1->GetComponentInParent<Recorder>(), a1->GetComponent<Recorder>());
}

TEST_F(EngineTest, DontDestroyOnLoadSurvivesSceneUnload)
{
    GameObject* keep = GameObject::Create("Keep");
    keep->AddComponent<Recorder>();
    GameObject* lose = GameObject::Create("Lose");
    lose->AddComponent<Recorder>();
    DontDestroyOnLoad(keep);
    Take();
    // Refs are taken before the unload because the raw pointer to the lost object cannot be tested
    // afterwards.
    Ref<GameObject> k(keep), l(lose);
    World::Get().UnloadScene(World::Get().activeScene());
    EXPECT_TRUE(k);
    EXPECT_FALSE(l);
    // No frame has run in between, so unloading destroys the objects immediately instead of
    // waiting for the end of a frame.
    EXPECT_THAT(Take(), ElementsAre("Lose.OnDisable", "Lose.OnDestroy"));
}

TEST_F(EngineTest, ReparentingKeepsWorldPoseOrLocalValues)
{
    GameObject* parent = GameObject::Create("P");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetEulerAngles({0, 90, 0});
    GameObject* child = GameObject::Create("C");
    child->transform().SetPosition({1, 2, 3});
    child->transform().SetParent(&parent->transform(), true);
    EXPECT_TRUE(Approximately(child->transform().position(), {1, 2, 3}));
    // Detaching with the pose kept makes the local position equal to the world position again, (1,
    // 2, 3), which is the starting point for the next call.
    child->transform().SetParent(nullptr, true);
    // Now the local values are kept and the world position moves. The parent stands at x = 10 and
    // is turned by 90 degrees, so local z = 3 adds to world x, giving 13, and local x = 1 becomes
    // world z = -1.
    child->transform().SetParent(&parent->transform(), false);
    EXPECT_TRUE(Approximately(child->transform().localPosition(), {1, 2, 3}));
    // +90 degrees about y turns local +z into world +x.
    EXPECT_TRUE(Approximately(child->transform().position(), {13, 2, -1}));
}

// A version seen is a promise: any later move of the object or of an ancestor changes it,
// also when nobody read a world pose in between (physics records versions so).
TEST_F(EngineTest, AVersionSeenChangesAtEveryLaterMoveOfAnAncestor)
{
    Transform& p = GameObject::Create("P")->transform();
    Transform& c = GameObject::Create("C", &p)->transform();
    Transform& g = GameObject::Create("G", &c)->transform();
    for (const glm::vec3 to : {glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(3, 0, 0)}) {
        const uint32_t seen = g.version();
        p.SetPosition(to);
        EXPECT_NE(g.version(), seen) << "the grandparent moved to x = " << to.x;
    }
    const uint32_t seen = g.version();
    c.SetParent(nullptr, false);
    EXPECT_NE(g.version(), seen) << "its parent left the grandparent";
    EXPECT_TRUE(Approximately(g.position(), {0, 0, 0}));
}

} // namespace
