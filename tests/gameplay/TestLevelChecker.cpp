#include "LevelTestSupport.h"

#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "gameplay/level/TqLevelChecker.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelLoader.h"
#include "gameplay/level/TqLevelResources.h"
#include "gameplay/objects/TqBottle.h"

#include <set>
#include <string>
#include <vector>

namespace {

using leveltest::LevelFixture;

// Puts a line break after each entry, so checker messages stay readable in a failure and can be
// searched as one text. An empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    return all;
}

TEST_F(LevelFixture, EveryShippedLevelAndLoaderScenePassesTheChecker)
{
    const std::vector<std::string> files =
        TqLevelChecker::ListLevelFiles(eng::Resources::AssetDir() + "/" + TqLevelChecker::LEVELS_FOLDER);
    EXPECT_TRUE(TqLevelChecker::MissingLevels(files).empty()) << Join(TqLevelChecker::MissingLevels(files));
    // The exact count catches extra files too, which a search for missing levels alone would not
    // report.
    EXPECT_EQ(files.size(), 45u);
    int randomLayouts = 0;
    std::set<std::string> behaviours;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::vector<std::string> problems = TqLevelChecker::CheckTemplate(path);
        EXPECT_TRUE(problems.empty()) << Join(problems);
        eng::GameObject* root = eng::LoadTemplate(path);
        ASSERT_NE(root, nullptr) << Errors();
        // Adds the flag as 0 or 1, giving the number of random layouts. The root has been shown to
        // load, and the checker has passed the file, before its entity is used.
        randomLayouts += root->GetComponent<TqLevelEntity>()->m_isRandomMap;
        for (const TqBottle* b : root->GetComponentsInChildren<TqBottle>(false))
            for (const auto& c : b->gameObject().components())
                behaviours.insert(c->TypeName());
    }
    EXPECT_GE(randomLayouts, 6);
    for (const char* type : {"TqSpecialObj", "TqBottleBehaviourInOut", "TqBottleBehaviourHideOnIn",
                             "TqBottleBehaviourShowOnOut", "TqDependBottles", "TqObjView", "TqRandomObjView"})
        EXPECT_EQ(behaviours.count(type), 1u) << type;
    const std::vector<std::string> scenes = TqLevelChecker::CheckLoaderScenes();
    EXPECT_TRUE(scenes.empty()) << Join(scenes);
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

// A sound little level; each case below breaks one thing in it.
const char* const SOUND_LEVEL = R"({"name": "Level7", "components": [{"type": "TqLevelEntity",
    "m_homeView": {"LocalPos": [0, 1.9, -3.4], "LocalAngle": [14, 0, 0]},
    "m_winView": {"LocalPos": [0, 1.6, 2.6], "LocalAngle": [10, 180, 0]}}],
  "children": [
    {"name": "Marker", "components": [{"type": "TqLvlPlayerMarker"}]},
    {"name": "Floor", "transform": {"position": [0, -1, 2]},
     "components": [{"type": "TqFloor"}, {"type": "BoxCollider", "size": [10, 2, 9]},
                    {"type": "MeshFilter", "shape": "box", "size": [10, 2, 9]},
                    {"type": "MeshRenderer", "materials": ["meadow_grass"], "castShadows": false}]},
    {"name": "Front", "template": "Templates/Objects/BottleClassic",
     "components": [{"type": "TqBottle", "m_id": 0, "m_groupID": 1},
                    {"type": "TqDependBottles", "m_list": ["Level7/Back"]}]},
    {"name": "Back", "template": "Templates/Objects/BottleSquat", "transform": {"position": [0.5, 0, 0.5]},
     "components": [{"type": "TqBottle", "m_id": 1, "m_groupID": 1}]},
    {"name": "Chest", "template": "Templates/Objects/ChestOpen", "transform": {"position": [0, 0, 2]},
     "components": [{"type": "TqSpecialObj", "m_id": 2}]}]})";

// Changes the first match and fails the test when there is none. Without that, an edit to the
// sound level could turn a broken case into an unbroken one unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(LevelFixture, BrokenLevelsAreRejectedNamingTheFileAndTheObject)
{
    {
        eng::GameObject* sound = Template(SOUND_LEVEL, "Levels/Level7.json");
        ASSERT_NE(sound, nullptr);
        const TqLevelEntity& level = *sound->GetComponent<TqLevelEntity>();
        EXPECT_EQ(Join(TqLevelChecker::Check(level, "Levels/Level7.json")) +
                      Join(TqLevelChecker::CheckLook(level, "Levels/Level7.json")),
                  "");
    }
    struct Case {
        const char* what;
        std::string text;
        const char* object; // the object path the message must name
        const char* problem;
    };
    const std::string s = SOUND_LEVEL;
    const Case cases[] = {
        {"duplicate id", Replace(s, R"("m_id": 2)", R"("m_id": 1)"), "Level7/Chest", "m_id 1 is also used by \"Level7/Back\""},
        {"unset id", Replace(s, R"("m_id": 2)", R"("m_id": -1)"), "Level7/Chest", "m_id is not set"},
        {"special in a group", Replace(s, R"("m_id": 2)", R"("m_id": 2, "m_groupID": 1)"), "Level7/Chest", "only bottles come in groups"},
        {"no marker", Replace(s, R"({"type": "TqLvlPlayerMarker"})", R"({"type": "TqFloor"})"), "Level7", "exactly one TqLvlPlayerMarker"},
        {"no home view", Replace(s, R"("LocalPos": [0, 1.9, -3.4], "LocalAngle": [14, 0, 0])", R"("Name": "Home")"), "Level7", "m_homeView is not set"},
        {"locked bottle in play first", Replace(s, R"({"type": "TqSpecialObj", "m_id": 2})",
                                                R"({"type": "TqSpecialObj", "m_id": 2}, {"type": "TqDependBottles", "m_list": ["Level7/Back"]})"),
         "Level7/Chest", "\"Level7/Back\" comes into play before this object"},
        {"depends on itself", Replace(s, R"(["Level7/Back"])", R"(["Level7/Front"])"), "Level7/Front", "m_list[0] is the object itself"},
        {"circular lock", Replace(s, R"("m_id": 1, "m_groupID": 1})", R"("m_id": 1, "m_groupID": 1}, {"type": "TqDependBottles", "m_list": ["Level7/Front"]})"),
         "Level7/Front", "lock each other in a circle"},
        {"missing aim point", Replace(s, R"({"type": "TqSpecialObj", "m_id": 2})", R"({"type": "TqSpecialObj", "m_id": 2, "m_aimTarget": null})"),
         "Level7/Chest", "m_aimTarget is not set"},
        {"camera view never used", Replace(s, R"({"type": "TqSpecialObj", "m_id": 2})",
                                           R"({"type": "TqSpecialObj", "m_id": 2}, {"type": "TqObjView"})"), "Level7/Chest", "TqObjView m_view is not set"},
        {"name and file differ", ReplaceAll(s, "Level7", "Level8"), "Level8", "the file's name \"Level7\""},
        {"floor casting a blob", Replace(s, R"(["meadow_grass"], "castShadows": false)", R"(["meadow_grass"])"), "Level7/Floor",
         "the floor casts a blob shadow"},
        {"random layout too small", Replace(s, R"("type": "TqLevelEntity",)", R"("type": "TqLevelEntity", "m_isRandomMap": true,)"),
         "Level7", "at least 5 objects that are not bottles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::GameObject* root = Template(c.text, "Levels/Level7.json");
        ASSERT_NE(root, nullptr);
        const TqLevelEntity& level = *root->GetComponent<TqLevelEntity>();
        const std::string all = Join(TqLevelChecker::Check(level, "Levels/Level7.json")) +
                                Join(TqLevelChecker::CheckLook(level, "Levels/Level7.json"));
        EXPECT_NE(all.find("Levels/Level7.json: object \"" + std::string(c.object) + "\": "), std::string::npos) << all;
        EXPECT_NE(all.find(c.problem), std::string::npos) << all;
        eng::DestroyImmediate(root);
    }

    // A file that does not load at all is reported by the loader's own line.
    const auto missing = TqLevelChecker::CheckTemplate("Levels/NoSuchLevel");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("Levels/NoSuchLevel.json"), std::string::npos) << missing[0];
}

// ---- the scene and template chosen for a level number ----

class LevelChoiceTest : public LevelFixture {
protected:
    // The template the loader scene would instantiate for the current level.
    std::string TemplateFor(const std::string& scene)
    {
        const auto file = eng::Resources::Resolve("scenes/" + scene, {".json"});
        // A function that returns a value cannot use the fatal assertions, so failures are
        // recorded and an empty name is returned, which then fails the caller's comparison.
        EXPECT_TRUE(file.has_value()) << scene;
        if (!file)
            return {};
        // Loaded into the template scene and not made the active scene, so the resources can be
        // read without starting the loader.
        eng::LoadResult r = eng::ObjectFile::LoadScene(*file, *eng::World::Get().templateScene());
        EXPECT_TRUE(r.ok()) << r.error;
        if (!r.ok())
            return {};
        // The resources component is expected on the first root. A scene without it, or without an
        // entry for the level, gives "none".
        const TqLevelResources* resources = r.roots.front()->GetComponent<TqLevelResources>();
        const TqLevelEntity* level = resources ? resources->GetLevel(TqLevelLoader::GetLevel()) : nullptr;
        // The name is copied before the roots are destroyed, since the level pointer comes from an
        // object among them.
        std::string name = level ? level->gameObject().name() : "none";
        for (eng::GameObject* go : r.roots)
            eng::DestroyImmediate(go);
        return name;
    }
};

TEST_F(LevelChoiceTest, LevelNumbersPickTheirScenesAndTemplates)
{
    struct Case {
        int n;
        const char* scene;
        const char* level; // nullptr: the scene carries its own level
    };
    // The numbers sit at the start and end of the fixed range: 0 has a scene of its own, 15 opens
    // the second map and 44 is the last before random play.
    const Case cases[] = {
        {0, "IngameFirstLevelScene", nullptr},
        {1, "LoadLevelMap1Scene", "Level2"},
        {15, "LoadLevelMap2Scene", "Level16"},
        {44, "LoadLevelMap3Scene", "Level45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        UserData::SetCurrLevel(c.n);
        EXPECT_EQ(TqLevelLoader::GetLoadLevelScene(), c.scene);
        if (c.level) {
            EXPECT_EQ(TemplateFor(c.scene), c.level);
        }
    }
    // From 45 on a random id is drawn and kept; its map's random scene plays Level<id + 1>.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        eng::Random::InitState(seed);
        UserData::SetCurrLevel(45);
        // Clearing the remembered id forces a new draw for this seed instead of a repeat of the
        // last one.
        UserData::SetLastLevelPlaying(-1);
        const std::string scene = TqLevelLoader::GetLoadLevelScene();
        // Read after the scene was chosen, because choosing it is what draws the id and stores it.
        const int id = UserData::GetLastLevelPlaying();
        // The second map ends at id 29. Id 29 gives its random scene with Level30, and id 30 gives
        // the third map's scene with Level31.
        EXPECT_EQ(scene, id < 30 ? "IngameMap2RandomScene" : "IngameMap3RandomScene");
        // This works because the stored id is reused: a second draw while looking up the template
        // could pick a level that does not belong to the scene.
        EXPECT_EQ(TemplateFor(scene), "Level" + std::to_string(id + 1));
    }
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

TEST_F(LevelFixture, LoaderInstantiatesTheChosenLevelAndSkipsABrokenTemplate)
{
    eng::GameObject* broken = Template(Replace(SOUND_LEVEL, R"("m_id": 2)", R"("m_id": 1)"), "Levels/Level7.json");
    eng::GameObject* good = Template(ReplaceAll(SOUND_LEVEL, "Level7", "Level8"), "Levels/Level8.json");
    ASSERT_TRUE(broken && good);
    eng::GameObject* owner = eng::GameObject::Create("LevelLoader");
    auto* resources = owner->AddComponent<TqLevelResources>();
    resources->m_levels.resize(1);
    resources->m_levels[0].m_levels = {broken->GetComponent<TqLevelEntity>(), good->GetComponent<TqLevelEntity>()};

    TqLevelEntity* level = TqLevelLoader::InstantiateLevel(*resources, 15); // id 15 -> element 0, the broken one
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->gameObject().name(), "Level8(Clone)");
    EXPECT_EQ(level->gameObject().scene(), eng::World::Get().persistentScene()) << "kept across the scene change";
    EXPECT_EQ(level->m_bottles.size(), 3u);
    EXPECT_TRUE(Logged("Levels/Level7.json: object \"Level7/Chest\": m_id 1 is also used by")) << Errors();
    EXPECT_TRUE(Logged("level \"Level7\" is broken and is not played")) << Errors();

    // Nothing sound in the list: no level, and the reason in the log.
    resources->m_levels[0].m_levels = {broken->GetComponent<TqLevelEntity>()};
    EXPECT_EQ(TqLevelLoader::InstantiateLevel(*resources, 30), nullptr);
    EXPECT_TRUE(Logged("no playable level for id 30"));
    // A list too short for the id tries its last element.
    EXPECT_EQ(TqLevelLoader::InstantiateLevel(*resources, 4), nullptr);
    EXPECT_TRUE(Logged("no playable level for id 4")) << Errors();
    // An entry whose file could not be loaded at all is empty: the next one stands in.
    resources->m_levels[0].m_levels = {{}, good->GetComponent<TqLevelEntity>()};
    level = TqLevelLoader::InstantiateLevel(*resources, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->gameObject().name(), "Level8(Clone)");
    // A fault of the look alone is logged, and the level is played.
    eng::GameObject* shady = Template(ReplaceAll(Replace(SOUND_LEVEL, R"(["meadow_grass"], "castShadows": false)", R"(["meadow_grass"])"),
                                                 "Level7", "Level9"),
                                      "Levels/Level9.json");
    ASSERT_NE(shady, nullptr);
    resources->m_levels[0].m_levels = {shady->GetComponent<TqLevelEntity>()};
    level = TqLevelLoader::InstantiateLevel(*resources, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->gameObject().name(), "Level9(Clone)");
    EXPECT_TRUE(Logged("Levels/Level9.json: object \"Level9/Floor\": the floor casts a blob shadow")) << Errors();
}

TEST_F(LevelFixture, LoaderSceneHandsItsLevelOverAndLoadsTheGameScene)
{
    UserData::SetCurrLevel(1);
    TqLevelLoader::m_level = nullptr;
    eng::SceneManager::LoadScene("LoadLevelMap1Scene");
    bool handedOver = false;
    for (int frame = 0; frame < 10 && !handedOver; ++frame) {
        eng::Engine::RunFrames(1);
        if (TqLevelLoader::m_level) {
            EXPECT_EQ(TqLevelLoader::m_level->gameObject().name(), "Level2(Clone)");
            handedOver = true;
            // Of the map's 15 level templates only the one played was read.
            std::vector<std::string> read;
            for (const eng::GameObject* go : eng::World::Get().templateScene()->GetRootGameObjects())
                if (go->name().rfind("Level", 0) == 0)
                    read.push_back(go->name());
            EXPECT_EQ(read, std::vector<std::string>{"Level2"});
        }
    }
    EXPECT_TRUE(handedOver) << Errors();
    EXPECT_FALSE(TqLevelLoader::IsFirstLoad);
    eng::Engine::RunFrames(3);
    ASSERT_NE(eng::SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "IngameScene");
    TqLevelLoader::m_level = nullptr;
}

} // namespace
