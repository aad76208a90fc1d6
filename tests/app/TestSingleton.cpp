/*
 * Follows a lazily created singleton through its life: made on first request, found in a scene,
 * lost with that scene, or present twice. Instance() either adopts an existing object or creates a
 * persistent one, and it remembers the result in statics kept per type. Those statics outlive a
 * test, so the fixture resets them before and after each one. The exact log texts are part of what
 * is checked.
 */
#include "AppTestSupport.h"

#include "app/Singleton.h"
#include "engine/core/World.h"

// Can call Instance() from inside its own Awake, which runs while the first Instance() call is
// still creating the object. If that inner call did not find the object, it would start a second
// creation.
class TestManager : public Singleton<TestManager> {
public:
    static inline bool askInAwake = false;
    static inline int awakeCount = 0;
    static inline bool sawItselfInAwake = false;
    void Awake() override
    {
        ++awakeCount;
        if (askInAwake)
            sawItselfInAwake = Instance() == this;
    }
};
// Registration lets the scene files below name this type in their component lists.
ENG_REGISTER_COMPONENT(TestManager)

namespace tools {
// Not registered: its name comes from the C++ type, without the namespace.
class Unlisted : public Singleton<Unlisted> {};
} // namespace tools

namespace {

using eng::LogLevel;

class SingletonTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        TestManager::ResetStatics();
        tools::Unlisted::ResetStatics();
        // These counters belong to the test class, so they are set back by hand next to
        // ResetStatics.
        TestManager::askInAwake = false;
        TestManager::awakeCount = 0;
        TestManager::sawItselfInAwake = false;
    }
    void TearDown() override
    {
        AppTest::TearDown();
        // Done after the base TearDown, so that changes to the statics during its clean-up are
        // wiped as well.
        TestManager::ResetStatics();
        tools::Unlisted::ResetStatics();
    }
    // Counts real components in the world, independently of what the singleton's statics claim.
    static size_t Count() { return eng::FindObjectsOfType<TestManager>().size(); }
};

TEST_F(SingletonTest, CreatesOnePersistentInstanceNamedAfterItsType)
{
    WriteScene("Other", "");
    TestManager::askInAwake = true;
    TestManager* first = TestManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "TestManager(Singleton)");
    EXPECT_TRUE(Logged(LogLevel::Info, "[Singleton] An instance of TestManager is needed in the scene, so "
                                       "'TestManager(Singleton)' was created with DontDestroyOnLoad."));
    EXPECT_TRUE(TestManager::IsInstalled());
    // Its Awake already reached the instance being created, without making a second one.
    EXPECT_EQ(TestManager::awakeCount, 1);
    EXPECT_TRUE(TestManager::sawItselfInAwake);

    TestManager::Initialize();
    EXPECT_EQ(TestManager::Instance(), first);
    EXPECT_EQ(Count(), 1u);
    // Creation logged one line; Initialize and the repeated Instance calls must add none.
    EXPECT_EQ(CountLogged("[Singleton]"), 1);

    eng::SceneManager::LoadScene("Other");
    Frames(2);
    EXPECT_EQ(TestManager::Instance(), first);
    EXPECT_EQ(first->gameObject().scene(), eng::World::Get().persistentScene());
}

TEST_F(SingletonTest, UnregisteredTypeIsNamedByItsClass)
{
    tools::Unlisted* u = tools::Unlisted::Instance();
    ASSERT_NE(u, nullptr);
    // The namespace tools is dropped from the name.
    EXPECT_EQ(u->gameObject().name(), "Unlisted(Singleton)");
}

TEST_F(SingletonTest, InstancePlacedInSceneIsUsedButNotKeptAcrossLoads)
{
    WriteScene("Placed", R"({"name": "Manager", "components": [{"type": "TestManager"}]})");
    WriteScene("Other", "");
    eng::SceneManager::LoadScene("Placed");
    Frames(1);
    TestManager* placed = TestManager::Instance();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->gameObject().name(), "Manager");
    EXPECT_TRUE(Logged(LogLevel::Info, "[Singleton] Using instance already created: Manager"));
    // Only an instance created by the accessor is made persistent; an adopted one stays in its
    // scene and is destroyed with it.
    EXPECT_NE(placed->gameObject().scene(), eng::World::Get().persistentScene());

    // Gone with its scene: from then on the accessor warns and makes no new one.
    eng::SceneManager::LoadScene("Other");
    Frames(1);
    // Cleared so that the warning checked below comes from the next call.
    m_log.clear();
    EXPECT_EQ(TestManager::Instance(), nullptr);
    // The application is still running here: losing the instance with its scene is enough to set
    // this, and it keeps Instance() at null until ResetStatics.
    EXPECT_TRUE(TestManager::IsQuitting());
    EXPECT_TRUE(Logged(LogLevel::Warning, "[Singleton] Instance 'TestManager' already destroyed on application quit. "
                                          "Won't create again - returning null."));
    EXPECT_EQ(Count(), 0u);
}

TEST_F(SingletonTest, TwoInSceneLogTheErrorAndGiveTheFirst)
{
    WriteScene("Twice", R"({"name": "First", "components": [{"type": "TestManager"}]},
                           {"name": "Second", "components": [{"type": "TestManager"}]})");
    eng::SceneManager::LoadScene("Twice");
    Frames(1);
    TestManager* got = TestManager::Instance();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->gameObject().name(), "First");
    EXPECT_TRUE(Logged(LogLevel::Error, "[Singleton] Something went really wrong  - there should never be more than 1 "
                                        "singleton! Reopening the scene might fix it."));
    // Instance() gave a usable pointer, yet IsInstalled stays false while there are two, and
    // neither object is removed.
    EXPECT_FALSE(TestManager::IsInstalled());
    EXPECT_EQ(Count(), 2u);

    // Removing the stray copy leaves the found instance in charge.
    eng::DestroyImmediate(eng::FindGameObject("Second"));
    EXPECT_EQ(TestManager::Instance(), got);
    EXPECT_TRUE(TestManager::IsInstalled());
    EXPECT_FALSE(TestManager::IsQuitting());
}

} // namespace
