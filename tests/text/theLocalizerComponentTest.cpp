// theLocalizer as a scene component: Initialize, the single instance,
// survival across scene loads, and the table it loads on creation.
#include "text/theLocalizer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Pz::theLocalizer;

namespace {

// Each test works in its own asset folder, named after the running test, and with its own log
// text, so no test sees files or messages of another. The scene file Other.json is written for all
// of them; the menu table is written only by tests that call WriteMenu.
class LocalizerComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // NoneAtStart relies on this reset: it expects no instance before Initialize has been
        // called.
        eng::Engine::ResetAll();
        m_savedDir = eng::Resources::AssetDir();
        m_dir = std::filesystem::temp_directory_path() /
                ("vantrel_localizer_component_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir / "scenes");
        std::ofstream(m_dir / "scenes" / "Other.json") << R"({"objects": [{"name": "Thing"}]})";
        eng::Resources::SetAssetDir(m_dir.string());
        // The sink captures this fixture, so it has to be taken out again in TearDown before m_log
        // is gone.
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { m_log += std::string(line) + "\n"; });
    }
    void TearDown() override
    {
        // Objects go first, while the sink and the asset folder are still in place for whatever
        // their destruction does.
        eng::Engine::ResetAll();
        eng::Log::SetSink(nullptr);
        eng::Resources::SetAssetDir(m_savedDir);
        std::filesystem::remove_all(m_dir);
    }
    // Call this before Initialize: the table is read when the component is created, so a file
    // written later is not picked up.
    void WriteMenu(const std::string& text)
    {
        std::filesystem::create_directories(m_dir / "Text" / "Eng");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it. Binary mode keeps the line ends exactly as given.
        std::ofstream(m_dir / "Text" / "Eng" / "Menu.txt", std::ios::binary) << text;
    }
    static size_t Count() { return eng::FindObjectsOfType<theLocalizer>(true).size(); }

    std::filesystem::path m_dir;
    std::string m_savedDir;
    std::string m_log;
};

} // namespace

TEST_F(LocalizerComponentTest, NoneAtStart)
{
    EXPECT_FALSE(theLocalizer::I);
    EXPECT_TRUE(theLocalizer::UseDictionary());
}

TEST_F(LocalizerComponentTest, InitializeCreatesTheObjectAndLoadsTheMenuTable)
{
    WriteMenu("Menu\n{\n  MB_OK \"OK\"\n  MB_LATER \"Not\\nnow\"\n}\n");
    theLocalizer::Initialize();
    ASSERT_TRUE(theLocalizer::I);
    EXPECT_EQ(theLocalizer::I->gameObject().name(), "theLocalizer");
    EXPECT_EQ(theLocalizer::I->GetText("MB_OK"), "OK");
    // The file holds a backslash and an n; the text that comes back holds a real line break.
    EXPECT_EQ(theLocalizer::I->GetText("MB_LATER"), "Not\nnow");
    // Living in the persistent scene is what keeps the object when another scene is loaded.
    EXPECT_EQ(theLocalizer::I->gameObject().scene(), eng::World::Get().persistentScene());

    // The boot sequence calls it twice: the second call does nothing.
    theLocalizer* first = theLocalizer::I.Get();
    theLocalizer::Initialize();
    eng::Engine::RunFrames(1);
    EXPECT_EQ(theLocalizer::I.Get(), first);
    EXPECT_EQ(Count(), 1u);
}

TEST_F(LocalizerComponentTest, RegisteredUnderItsOwnName)
{
    const eng::TypeInfo* info = eng::TypeRegistry::Find("theLocalizer");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, &typeid(theLocalizer));
}

TEST_F(LocalizerComponentTest, SecondInstanceDestroysItsOwnObject)
{
    WriteMenu("Menu\n{\n  MB_OK \"OK\"\n}\n");
    theLocalizer::Initialize();
    theLocalizer* first = theLocalizer::I.Get();

    // Adding the component by hand goes around Initialize, so the component itself has to notice
    // that an instance exists.
    eng::GameObject* other = eng::GameObject::Create("Second");
    auto* second = other->AddComponent<theLocalizer>();
    // After the frame below, the raw pointers other and second must not be used; the Ref can still
    // be asked whether the object is alive.
    eng::Ref<eng::GameObject> otherRef(other);
    EXPECT_EQ(theLocalizer::I.Get(), first);
    EXPECT_TRUE(second->m_dTags.empty()); // it loaded nothing
    eng::Engine::RunFrames(1);
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(theLocalizer::I.Get(), first);
    EXPECT_EQ(theLocalizer::I->GetText("MB_OK"), "OK");
}

TEST_F(LocalizerComponentTest, SurvivesSceneLoads)
{
    WriteMenu("Menu\n{\n  MB_YES \"YES\"\n}\n");
    theLocalizer::Initialize();
    theLocalizer* first = theLocalizer::I.Get();
    eng::SceneManager::LoadScene("Other");
    eng::Engine::RunFrames(2);
    // Shows that the scene really changed; without this, the instance would have survived nothing.
    ASSERT_NE(eng::SceneManager::GetSceneByName("Other"), nullptr);
    ASSERT_NE(eng::FindGameObject("Thing"), nullptr);
    EXPECT_EQ(theLocalizer::I.Get(), first);
    EXPECT_EQ(theLocalizer::I->GetText("MB_YES"), "YES");
    EXPECT_EQ(Count(), 1u);
}

TEST_F(LocalizerComponentTest, DestroyingTheInstanceClearsI)
{
    WriteMenu("Menu\n{\n  MB_OK \"OK\"\n}\n");
    theLocalizer::Initialize();
    eng::Destroy(&theLocalizer::I->gameObject());
    eng::Engine::RunFrames(1);
    EXPECT_FALSE(theLocalizer::I);
    theLocalizer::Initialize(); // a new one may be made
    ASSERT_TRUE(theLocalizer::I);
    EXPECT_EQ(theLocalizer::I->GetText("MB_OK"), "OK");
}

TEST_F(LocalizerComponentTest, MissingTableLeavesAnEmptyTable)
{
    theLocalizer::Initialize();
    ASSERT_TRUE(theLocalizer::I);
    EXPECT_TRUE(theLocalizer::I->m_dTags.empty());
    EXPECT_EQ(theLocalizer::I->GetText("MB_OK"), "");
    // The message names the resource without an extension, although the file on disk is Menu.txt.
    EXPECT_NE(m_log.find("TagFile: Text/Eng/Menu: resource not found"), std::string::npos) << m_log;
}

TEST_F(LocalizerComponentTest, ShippedTableThroughTheComponent)
{
    eng::Resources::SetAssetDir(VANTREL_SOURCE_DIR "/assets");
    theLocalizer::Initialize();
    ASSERT_TRUE(theLocalizer::I);
    // An unknown key also reads as empty text, so this one test catches both a missing key and a
    // blank entry.
    for (const char* key : {"MB_YES", "MB_NO", "MB_OK", "MB_CANCEL", "MB_QUIT", "MB_CONTINUE", "MB_RETRY",
                            "MB_LATER", "MB_RATE", "MB_WATCH"})
        EXPECT_FALSE(theLocalizer::I->GetText(key).empty()) << key;
}
