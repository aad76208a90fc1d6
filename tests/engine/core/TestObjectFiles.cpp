#include "CoreTestSupport.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/World.h"

using namespace eng;
using namespace coretest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Reference paths begin with the root's own name, so the child is \"Bottle/Cap\". The same path
// serves for an object (m_target) and for a component on it (m_peer). Root and cap point at each
// other, so references cannot be resolved until the whole tree exists.
const char* TEMPLATE = R"({
  "name": "Bottle",
  "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0]},
  "components": [{"type": "Recorder", "m_value": 7, "m_target": "Bottle/Cap", "m_peer": "Bottle/Cap", "m_list": [1, 2, 3]}],
  "children": [{"name": "Cap", "components": [{"type": "Recorder", "m_target": "Bottle"}]}]
})";

TEST_F(EngineTest, TemplateLoadsWithFieldsAndInternalReferences)
{
    WriteAsset("Templates/Bottle.json", TEMPLATE);
    GameObject* tpl = LoadTemplate("Templates/Bottle");
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(tpl->IsTemplate());
    auto* r = tpl->GetComponent<Recorder>();
    EXPECT_EQ(r->m_value, 7);
    EXPECT_EQ(r->m_list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r->m_target.Get(), &tpl->transform().Find("Cap")->gameObject());
    // A turn of 90 degrees about y points the forward axis, local +z, along world +x.
    EXPECT_TRUE(Approximately(tpl->transform().forward(), {1, 0, 0}));
    EXPECT_TRUE(Take().empty()) << "templates never receive lifecycle calls";
    // Compares pointers: a second request returns the same template object.
    EXPECT_EQ(LoadTemplate("Templates/Bottle"), tpl) << "loaded once";
}

TEST_F(EngineTest, InstantiateRemapsReferencesInsideTheCopy)
{
    WriteAsset("Templates/Bottle.json", TEMPLATE);
    GameObject* tpl = LoadTemplate("Templates/Bottle");
    GameObject* outside = GameObject::Create("Outside");
    // Replaces the reference to the cap from the JSON; m_peer still points at the cap and covers
    // the internal case.
    tpl->GetComponent<Recorder>()->m_target = outside; // points out of the tree: kept

    GameObject* copy = Instantiate(*tpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Bottle(Clone)");
    EXPECT_FALSE(copy->IsTemplate());
    auto* root = copy->GetComponent<Recorder>();
    auto* cap = copy->transform().Find("Cap")->gameObject().GetComponent<Recorder>();
    EXPECT_EQ(root->m_peer.Get(), cap) << "internal reference follows the copy";
    // The reference from child to root is remapped too, which needs the complete copy to be known.
    EXPECT_EQ(cap->m_target.Get(), copy);
    EXPECT_EQ(root->m_target.Get(), outside);
    EXPECT_EQ(root->m_list, (std::vector<int>{1, 2, 3}));
    // Each object gets Awake and OnEnable together, parent before child, and the hooks have run by
    // the time Instantiate returns.
    EXPECT_THAT(Take(), ElementsAre("Bottle(Clone).Awake", "Bottle(Clone).OnEnable", "Cap.Awake", "Cap.OnEnable"));
}

// Copying reads the original's fields and nothing more: a live original is not marked
// moved (physics would take that for a move and rebuild or teleport its bodies).
TEST_F(EngineTest, InstantiateLeavesTheOriginalUntouched)
{
    WriteAsset("Templates/Bottle.json", TEMPLATE);
    GameObject* live = Instantiate(*LoadTemplate("Templates/Bottle"));
    ASSERT_NE(live, nullptr);
    Transform* cap = live->transform().Find("Cap");
    ASSERT_NE(cap, nullptr);
    (void)cap->position(); // world poses up to date
    const uint32_t rootVersion = live->transform().version();
    const uint32_t capVersion = cap->version();

    ASSERT_NE(Instantiate(*live), nullptr);
    EXPECT_EQ(live->transform().version(), rootVersion);
    EXPECT_EQ(cap->version(), capVersion);
}

TEST_F(EngineTest, BrokenFilesFailWithOneLineNamingFileObjectAndField)
{
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({"name": "B", "components": [{"type": "Nope"}]})", "object \"B\": unknown component type \"Nope\""},
        {R"({"name": "B", "children": [{"name": "C", "components": [{"type": "Recorder", "m_value": "x"}]}]})",
         "object \"B/C\", component Recorder, field \"m_value\": expected a whole number, got a text"},
        {R"({"name": "B", "components": [{"type": "Recorder", "m_speed": 1}]})", "unknown field \"m_speed\""},
        {R"({"name": "B", "components": [{"type": "Recorder", "m_target": "B/Missing"}]})",
         "field \"m_target\": no object at path \"B/Missing\""},
        {R"({"name": "B", "components": [{"type": "Recorder", "m_list": [1, "two"]}]})", "field \"m_list\"[1]"},
        {R"({"name": "B", "colour": 3})", "unknown key \"colour\""},
        {R"({"name": "B", )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        WriteAsset("Templates/Bad.json", c.text);
        // Taken anew for each row, to show below that a load failing halfway has removed the
        // objects it had already created.
        const size_t before = World::Get().objectCount();
        // Goes straight to the loader because it returns the error text for inspection, and
        // because the same path is rewritten for each row while LoadTemplate keeps what it has
        // loaded.
        LoadResult r = ObjectFile::LoadTree((m_assets / "Templates/Bad.json").string(), *World::Get().templateScene());
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_THAT(r.error, HasSubstr("Templates/Bad.json: ")) << c.text;
        EXPECT_THAT(r.error, HasSubstr(c.expect)) << c.text;
        // The error is meant to fit on a single log line.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        EXPECT_EQ(World::Get().objectCount(), before) << "nothing half-built is left: " << c.text;
    }
}

TEST_F(EngineTest, LayerNamesComeFromTheLayerTable)
{
    WriteAsset("layers.json", R"({"layers": [{"layer": 9, "name": "Bottle"}, {"layer": 40, "name": "Bad"}]})");
    WriteAsset("Templates/L.json", R"({"name": "L", "layer": "Bottle"})");
    // Makes the table just written take effect before the template looks up its layer by name.
    Layers::Reload();
    GameObject* go = LoadTemplate("Templates/L");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->layer(), 9);
    // \"Default\" resolves although the table above does not list it.
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    // The entry with number 40 is not accepted, so its name stays unknown, which is reported as
    // -1. The valid entry beside it still counts.
    EXPECT_EQ(Layers::NameToLayer("Bad"), -1);
    Layers::Reload();
}

TEST_F(EngineTest, SceneLoadReplacesScenesAndNotifies)
{
    WriteAsset("Templates/Bottle.json", TEMPLATE);
    WriteAsset("scenes/One.json", R"({"objects": [{"name": "First", "components": [{"type": "Recorder"}]}]})");
    WriteAsset("scenes/Two.json", R"({"objects": [{"name": "Second", "components": [{"type": "Recorder"}]},
        {"template": "Templates/Bottle", "name": "B2", "components": [{"type": "Recorder", "m_value": 9}]}]})");
    std::vector<std::string> loaded;
    // The callback captures the local list by reference and records the order in which scenes
    // finish loading.
    SceneManager::AddSceneLoaded([&](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });

    SceneManager::LoadScene("One");
    EXPECT_TRUE(Take().empty()) << "loads take effect at the end of the frame";
    Engine::Frame(0.01f);
    // The load happens at the end of this frame, so the new object is awake but has not started.
    EXPECT_THAT(Take(), ElementsAre("First.Awake", "First.OnEnable"));
    SceneManager::LoadScene("Two");
    Engine::Frame(0.01f);
    auto calls = Take();
    // During the second frame the old scene is still running, so its object starts and updates
    // before being replaced at the end.
    EXPECT_EQ(calls.front(), "First.Start");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "First.OnDestroy"), calls.end());
    EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
    GameObject* b2 = FindGameObject("B2");
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->GetComponent<Recorder>()->m_value, 9) << "instance overrides the template's field";
    // The instance entry lists only m_value, so the three list elements must come from the
    // template: overrides apply field by field.
    EXPECT_EQ(b2->GetComponent<Recorder>()->m_list.size(), 3u) << "other fields come from the template";
}

// Loads a scene in place of the current ones and checks it is the active one.
void LoadActive(const char* scene)
{
    SceneManager::LoadScene(scene);
    Engine::Frame(0.01f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), scene);
}

// The loaded template of that name, without loading it.
GameObject* LoadedTemplate(const std::string& name)
{
    for (GameObject* go : World::Get().templateScene()->GetRootGameObjects())
        if (go->name() == name)
            return go;
    return nullptr;
}

// Templates that only scene files name go once no scene needs them: a level and its
// loader taking turns keep theirs, a move to another map frees the old map's, and what
// code asked for or a live object still refers to stays.
TEST_F(EngineTest, SceneChangesReleaseTemplatesNoSceneNeedsAnyMore)
{
    for (const char* name : {"Level1", "Level2", "Prop", "Ui", "Code"})
        WriteAsset("Templates/" + std::string(name) + ".json", "{\"name\": \"" + std::string(name) + "\"}");
    WriteAsset("Templates/Kept.json", R"({"name": "Kept", "components": [{"type": "Recorder"}]})");
    WriteAsset("scenes/Map1.json", R"({"objects": [{"name": "Loader", "components": [{"type": "Recorder",
        "m_target": {"template": "Templates/Level1"}, "m_peer": {"template": "Templates/Kept"}}]},
        {"template": "Templates/Prop"}]})");
    WriteAsset("scenes/Map2.json", R"({"objects": [{"name": "Loader", "components": [{"type": "Recorder",
        "m_target": {"template": "Templates/Level2"}}]}]})");
    WriteAsset("scenes/Ingame.json", R"({"objects": [{"template": "Templates/Ui"}]})");
    GameObject* code = LoadTemplate("Templates/Code");
    ASSERT_NE(code, nullptr);

    LoadActive("Map1");
    GameObject* level1 = LoadedTemplate("Level1");
    ASSERT_NE(level1, nullptr);
    // A kept object refers to one of the map's templates: that one outlives the map.
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>()->m_peer = FindGameObject("Loader")->GetComponent<Recorder>()->m_peer;
    DontDestroyOnLoad(keeper);
    LoadActive("Ingame");
    LoadActive("Map1");
    EXPECT_EQ(LoadedTemplate("Level1"), level1) << "the loader's templates stay between its turns";
    LoadActive("Ingame");
    LoadActive("Map2");
    EXPECT_EQ(LoadedTemplate("Level1"), nullptr) << "the other map's levels went";
    EXPECT_EQ(LoadedTemplate("Prop"), nullptr);
    EXPECT_NE(LoadedTemplate("Ui"), nullptr) << "the scene before the change still had it";
    EXPECT_NE(LoadedTemplate("Kept"), nullptr) << "a live object refers to it";
    EXPECT_EQ(LoadedTemplate("Code"), code) << "code asked for it";
    EXPECT_NE(LoadedTemplate("Level2"), nullptr);
}

class LazyHolder : public Behaviour {
public:
    std::vector<TemplateRef<GameObject>> m_levels;
    TemplateRef<Recorder> m_one;
    void Reflect(Fields& f) override
    {
        f.Field("m_levels", m_levels);
        f.Field("m_one", m_one);
    }
};

// A TemplateRef reads its template at its first use, not with the scene that names it;
// what it read stays while the scene holding it does, and goes with that scene.
TEST_F(EngineTest, TemplateRefsReadTheirTemplateAtFirstUseAndGoWithTheirScene)
{
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    WriteAsset("Templates/Level1.json", R"({"name": "Level1", "children": [{"template": "Templates/Prop"}]})");
    WriteAsset("Templates/Level2.json", R"({"name": "Level2"})");
    WriteAsset("Templates/Prop.json", R"({"name": "Prop"})");
    WriteAsset("Templates/Broken.json", R"({"name": "Broken", "active": 1})");
    WriteAsset("scenes/Map.json", R"({"objects": [{"name": "Loader", "components": [{"type": "LazyHolder",
        "m_levels": [{"template": "Templates/Level1"}, {"template": "Templates/Level2"},
                     {"template": "Templates/Broken"}, {"template": "Templates/Missing"}]}]}]})");
    WriteAsset("scenes/Ingame.json", R"({"objects": [{"name": "Game"}]})");
    const auto holder = [] { return FindGameObject("Loader")->GetComponent<LazyHolder>(); };

    LoadActive("Map");
    EXPECT_EQ(World::Get().templateScene()->GetRootGameObjects().size(), 0u) << "nothing read with the scene";
    ASSERT_EQ(errors.size(), 1u) << "the missing file, named with the scene's file and entry";
    EXPECT_THAT(errors[0], HasSubstr("scenes/Map.json: object \"Loader\", component LazyHolder, field \"m_levels\"[3]: "
                                     "template \"Templates/Missing\" not found"));
    ASSERT_EQ(holder()->m_levels.size(), 4u);
    EXPECT_TRUE(holder()->m_levels[3].path().empty()) << "left empty for its owner to skip";

    GameObject* level1 = holder()->m_levels[0].Get();
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1, LoadedTemplate("Level1"));
    EXPECT_NE(LoadedTemplate("Prop"), nullptr) << "with what its file names";
    EXPECT_EQ(LoadedTemplate("Level2"), nullptr) << "the others are not read";
    EXPECT_EQ(holder()->m_levels[0].Get(), level1) << "read once";
    EXPECT_EQ(holder()->m_levels[2].Get(), nullptr);
    EXPECT_EQ(holder()->m_levels[2].Get(), nullptr);
    ASSERT_EQ(errors.size(), 2u) << "the broken file, once";
    EXPECT_THAT(errors[1], HasSubstr("Templates/Broken.json: object \"Broken\""));

    // A copy names the same templates and shares what was read.
    GameObject* copy = Instantiate(*FindGameObject("Loader"));
    EXPECT_EQ(copy->GetComponent<LazyHolder>()->m_levels[0].loadedObject(), level1);
    EXPECT_EQ(copy->GetComponent<LazyHolder>()->m_levels[1].path(), "Templates/Level2");
    DestroyImmediate(copy);

    // Loading the next scene: the holder is still there, so its level stays. Once the
    // holder's scene has gone, the level goes too; what the level's file names, which
    // other levels share, stays.
    GameObject* prop = LoadedTemplate("Prop");
    LoadActive("Ingame");
    EXPECT_EQ(LoadedTemplate("Level1"), level1);
    LoadActive("Ingame");
    EXPECT_EQ(LoadedTemplate("Level1"), nullptr) << "never kept for the run";
    EXPECT_EQ(LoadedTemplate("Prop"), prop);

    // The scene again: read again at its use, and nothing reported twice.
    LoadActive("Map");
    EXPECT_NE(holder()->m_levels[0].Get(), nullptr);
    EXPECT_EQ(errors.size(), 2u);
    Log::SetSink(nullptr);
}

// A single TemplateRef field naming a missing file fails its file, as a Ref does.
TEST_F(EngineTest, ASingleTemplateRefToAMissingFileFailsItsFile)
{
    LoadResult r = ObjectFile::LoadTreeText(
        R"({"name": "H", "components": [{"type": "LazyHolder", "m_one": {"template": "Templates/Missing"}}]})",
        "Templates/H.json", *World::Get().templateScene());
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.error, HasSubstr("Templates/H.json: object \"H\", component LazyHolder, field \"m_one\": "
                                   "template \"Templates/Missing\" not found"));
    WriteAsset("Templates/Plain.json", R"({"name": "Plain"})");
    r = ObjectFile::LoadTreeText(R"({"name": "H", "components": [{"type": "LazyHolder", "m_one": {"template": "Templates/Plain"}}]})",
                                 "Templates/H.json", *World::Get().templateScene());
    ASSERT_TRUE(r.ok()) << r.error;
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    EXPECT_EQ(r.roots.front()->GetComponent<LazyHolder>()->m_one.Get(), nullptr);
    Log::SetSink(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("template \"Templates/Plain\" has no Recorder"));
}

TEST_F(EngineTest, BackgroundLoadHoldsAtPointNineUntilActivationIsAllowed)
{
    WriteAsset("scenes/Level.json", R"({"objects": [{"name": "L", "components": [{"type": "Recorder"}]}]})");
    auto op = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    // Set before the first frame, so the load cannot activate by itself.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        Engine::Frame(0.01f);
        progress.push_back(op->progress());
    }
    EXPECT_LT(progress.front(), 0.9f) << "spread over frames";
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(op->isDone());
    // While the load is held, no object of the new scene has received a hook.
    EXPECT_TRUE(Take().empty());
    op->allowSceneActivation = true;
    Engine::Frame(0.01f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_THAT(Take(), ElementsAre("L.Awake", "L.OnEnable"));
    // Additive loading keeps the scene that was already there, so there are two.
    EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(EngineTest, MissingOrBrokenSceneIsLoggedAndTheCurrentSceneStays)
{
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        // Lets other log levels through without counting them, so the expected total covers errors
        // alone.
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    GameObject::Create("Here");
    WriteAsset("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "m_value": true}]}]})");
    auto missing = SceneManager::LoadSceneAsync("Nowhere");
    SceneManager::LoadScene("Broken");
    Engine::RunFrames(3, 0.01f);
    // The sink refers to the local errors list and has to be removed before that list goes out of
    // scope.
    Log::SetSink(nullptr);
    EXPECT_TRUE(missing->failed());
    // One error for each failed load, in the order requested. Fatal because both entries are
    // indexed next.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("scene \"Nowhere\" not found"));
    EXPECT_THAT(errors[1], HasSubstr("Broken.json: object \"X\", component Recorder, field \"m_value\""));
    // A load that fails must not unload the current scene first, so the object created before it
    // is still found.
    EXPECT_NE(FindGameObject("Here"), nullptr);
}

} // namespace

ENG_REGISTER_COMPONENT(LazyHolder)
