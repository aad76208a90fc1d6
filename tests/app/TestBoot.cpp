/*
 * Runs the start of the game from its first scene to a level scene and checks the hand-over
 * between the loaders. PzFirstLoader migrates the preferences and adds the loading scene; there
 * GameLoader sets up the run while LoadingGame loads the level scene and holds it back for a
 * minimum time. The full-boot tests write preferences before loading the first scene, since the
 * loaders read them on the way. Others create a single component and check what it did without
 * running a frame.
 */
#include "AppTestSupport.h"

#include "app/GameLoader.h"
#include "app/PzFirstLoader.h"
#include "engine/core/Time.h"
#include "ui/UIHandler.h"

#include <filesystem>
#include <fstream>

namespace {

using eng::Prefs;

// The boot scenes as the game has them, with empty level scenes.
class BootTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The scenes name components by type, so the loaders run through the same scene loading as
        // in the game instead of being added by hand.
        WriteScene("FirstScene", R"({"name": "FirstLoader", "components": [{"type": "PzFirstLoader"}]})");
        WriteScene("LoadingScene", R"({"name": "GameLoader",
                                       "components": [{"type": "GameLoader", "m_gameIcon": "Icons/Game",
                                                       "UIPrefab": {"template": "UIs/Pages"}}]},
                                      {"name": "LoadingGame", "components": [{"type": "LoadingGame"}]})");
        for (const char* scene : {"IngameFirstLevelScene", "IngameScene", "LoadLevelMap1Scene", "LoadLevelMap2Scene"})
            WriteScene(scene, "");
        std::filesystem::create_directories(m_assets / "UIs");
        std::ofstream(m_assets / "UIs" / "Pages.json") << R"({"name": "Pages", "components": [{"type": "UIHandler"}]})";
    }
    Pz::PzFirstLoader* FirstLoader() const { return eng::FindObjectOfType<Pz::PzFirstLoader>(); }
    LoadingGame* Loading() const { return eng::FindObjectOfType<LoadingGame>(); }
    // Frames until the named scene has loaded (at most limit); the frames run.
    int RunUntilLoaded(const std::string& scene, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            // Looks at the latest load alone. If the named scene is already the latest one, the
            // result is 1 after a single frame; -1 means the limit was reached, which is why
            // callers test for more than 0.
            if (!m_loaded.empty() && m_loaded.back().scene == scene)
                return i + 1;
        }
        return -1;
    }
};

struct MigrationCase {
    const char* name;
    int newVersion; // -1: key absent
    int level;      // -1: key absent
    int soundOn;    // -1: key absent
    int expectLevel;
    bool expectSound;
};

// Progress is kept only when the version marker is already 1. An absent marker or a 0 sets the
// level to 0, and the marker is 1 afterwards. The sound switch is read separately: it survives the
// migration and counts as on when absent.
TEST_F(BootTest, FirstLoaderMigratesOldInstallsAndReadsTheSoundSwitch)
{
    const MigrationCase cases[] = {
        {"fresh install", -1, -1, -1, 0, true},
        {"old install with progress", -1, 7, 0, 0, false},
        {"old install marked 0", 0, 7, 1, 0, true},
        {"current install", 1, 7, 0, 7, false},
    };
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the preferences between cases, so a key marked -1 is really absent and not left
        // from the previous case.
        apptest::ResetRunState();
        if (c.newVersion >= 0)
            Prefs::SetInt(UserData::NEW_VERSION, c.newVersion);
        if (c.level >= 0)
            Prefs::SetInt(UserData::CURR_LEVEL, c.level);
        if (c.soundOn >= 0)
            Prefs::SetInt(Pz::PzMusicSave::SOUND_ON, c.soundOn);

        eng::GameObject::Create("Boot")->AddComponent<Pz::PzFirstLoader>();

        EXPECT_EQ(UserData::GetCurrLevel(), c.expectLevel);
        // Read with -1 as the default to show that the level is stored as a key, even on a fresh
        // install, and not just cached.
        EXPECT_EQ(Prefs::GetInt(UserData::CURR_LEVEL, -1), c.expectLevel);
        EXPECT_EQ(Prefs::GetInt(UserData::NEW_VERSION, -1), 1);
        EXPECT_EQ(Pz::PzMusicSave::SoundIsOn, c.expectSound);
    }
}

// Follows the load frame by frame: the first scene's own first frame starts nothing, the end of
// the next one starts the load, and activation waits until progress has passed the threshold.
TEST_F(BootTest, LoadingSceneIsAddedAfterTwoFrameEndsAndActivatesPastTheThreshold)
{
    eng::SceneManager::LoadScene("FirstScene");
    Frames(1); // the first scene activates at the end of this frame
    ASSERT_EQ(LoadedNames(), std::vector<std::string>{"FirstScene"});
    Frames(1); // its first frame
    EXPECT_EQ(FirstLoader()->m_async, nullptr);
    ASSERT_NE(eng::FindObjectOfType<TimeManager>(), nullptr); // made sure of on that frame
    Frames(1); // the end of the next frame starts the load, held back
    ASSERT_NE(FirstLoader()->m_async, nullptr);
    EXPECT_FALSE(FirstLoader()->m_async->allowSceneActivation);

    // A second owner keeps the operation alive after the loader lets go of it, so its progress can
    // still be read below.
    std::shared_ptr<eng::AsyncOperation> load = FirstLoader()->m_async;
    // The frame limit turns a load that never activates into a failed assertion instead of an
    // endless loop.
    while (m_loaded.size() == 1 && eng::Time::frameCount < 20) {
        // Held while progress has not passed 0.85; let go (and dropped) once it has.
        if (FirstLoader()->m_async) {
            EXPECT_FALSE(load->allowSceneActivation);
        }
        Frames(1);
    }
    ASSERT_EQ(LoadedNames(), (std::vector<std::string>{"FirstScene", "LoadingScene"}));
    EXPECT_GT(load->progress(), Pz::PzFirstLoader::ACTIVATE_PROGRESS);
    EXPECT_EQ(FirstLoader()->m_async, nullptr);
    // Added beside the first scene, not in its place.
    EXPECT_NE(eng::SceneManager::GetSceneByName("FirstScene"), nullptr);
}

// Separates being loaded from being shown: the level scene is ready early, but its activation
// waits for the timer.
TEST_F(BootTest, LoadingSceneStaysMoreThanOneSecondThoughTheLevelSceneLoadsAtOnce)
{
    eng::SceneManager::LoadScene("FirstScene");
    ASSERT_GT(RunUntilLoaded("LoadingScene"), 0);
    const float shownAt = m_loaded.back().time;

    bool sawReadyAndHeld = false;
    while (m_loaded.back().scene == "LoadingScene" && eng::Time::frameCount < 400) {
        if (LoadingGame* loading = Loading(); loading && loading->m_async && !loading->m_async->allowSceneActivation &&
                                              loading->m_async->progress() >= LoadingGame::ACTIVATE_PROGRESS) {
            // Records that the waiting state was seen at all; without the flag the checks here
            // would pass unnoticed if the level scene loaded late.
            sawReadyAndHeld = true;
            EXPECT_LE(loading->m_fTimer, LoadingGame::MIN_SHOW_SECONDS);
            EXPECT_FALSE(LoadingGame::IsGameLoaded);
        }
        Frames(1);
    }
    EXPECT_TRUE(sawReadyAndHeld);
    ASSERT_EQ(LoadedNames(), (std::vector<std::string>{"FirstScene", "LoadingScene", "IngameFirstLevelScene"}));
    const float onScreen = m_loaded.back().time - shownAt;
    EXPECT_GT(onScreen, 1.0f);
    // Two frames of tolerance: the timer has to exceed one second first, and activation then
    // follows at the end of a frame.
    EXPECT_LE(onScreen, 1.0f + 2.0f / 60.0f);
    EXPECT_TRUE(LoadingGame::IsGameLoaded);
    // The level scene replaced both boot scenes.
    EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
}

TEST_F(BootTest, LoadingSceneCountsRealTimeWhileTheGameIsPaused)
{
    eng::SceneManager::LoadScene("FirstScene");
    ASSERT_GT(RunUntilLoaded("LoadingScene"), 0);
    eng::Time::timeScale = 0.0f;
    // 90 frames are 1.5 s of real time, enough for the one-second minimum. A timer fed by scaled
    // time would stand still and run into the limit.
    EXPECT_GT(RunUntilLoaded("IngameFirstLevelScene", 90), 0);
}

TEST_F(BootTest, LoadingGameLoadsTheSceneOfTheCurrentLevel)
{
    // Marks the install as current; otherwise the first loader would set the level back to 0 and
    // the first-level scene would load.
    Prefs::SetInt(UserData::NEW_VERSION, 1);
    Prefs::SetInt(UserData::CURR_LEVEL, 15);
    eng::SceneManager::LoadScene("FirstScene");
    EXPECT_GT(RunUntilLoaded("LoadLevelMap2Scene"), 0);
    EXPECT_EQ(UserData::GetCurrLevel(), 15);
}

TEST_F(BootTest, MissingLevelSceneIsReportedAndNotTakenForLoaded)
{
    Prefs::SetInt(UserData::NEW_VERSION, 1);
    Prefs::SetInt(UserData::CURR_LEVEL, 30); // "LoadLevelMap3Scene" is not written here
    eng::SceneManager::LoadScene("FirstScene");
    // Two seconds, well past the minimum display time, so the loading scene's staying cannot be
    // put down to the timer.
    Frames(120);
    EXPECT_EQ(m_loaded.back().scene, "LoadingScene");
    EXPECT_FALSE(LoadingGame::IsGameLoaded);
    // Exactly one message: the failure is not reported again on each frame that follows.
    EXPECT_EQ(CountLogged("LoadingGame: level scene \"LoadLevelMap3Scene\" could not be loaded"), 1);
}

TEST_F(BootTest, GameLoaderSetsUpTheRun)
{
    eng::SceneManager::LoadScene("FirstScene");
    ASSERT_GT(RunUntilLoaded("LoadingScene"), 0);
    EXPECT_EQ(eng::Time::targetFrameRate, 60);
    EXPECT_FALSE(eng::Input::multiTouchEnabled);
    ASSERT_NE(Pz::PzGameLoader::_i, nullptr);
    EXPECT_EQ(Pz::PzGameLoader::GameIcon(), std::optional<std::string>("Icons/Game"));
    EXPECT_TRUE(Pz::PzGameLoader::GA_hasInitializeBeenCalled);
    // The run counter is kept from boot on; the time manager is still the first one.
    ASSERT_NE(eng::FindObjectOfType<UserStorage>(), nullptr);
    EXPECT_EQ(eng::FindObjectsOfType<TimeManager>().size(), 1u);
    // The run counter is checked after one more frame, because its component was only just created
    // with the loading scene.
    Frames(1);
    EXPECT_EQ(Prefs::GetInt(UserStorage::RUN_APP), 1);

    // The page manager comes from the loader's template.
    UIHandler* pages = UIHandler::I();
    ASSERT_NE(pages, nullptr);
    // rfind with position 0 is a prefix test, which leaves room for a suffix on the name of the
    // instantiated template.
    EXPECT_EQ(pages->gameObject().name().rfind("Pages", 0), 0u);

    // The loader goes with the loading scene; its icon with it. The pages stay, and a
    // loading scene entered again makes no second manager.
    ASSERT_GT(RunUntilLoaded("IngameFirstLevelScene"), 0);
    EXPECT_EQ(Pz::PzGameLoader::_i, nullptr);
    EXPECT_EQ(Pz::PzGameLoader::GameIcon(), std::nullopt);
    EXPECT_NE(eng::FindObjectOfType<UserStorage>(), nullptr);
    EXPECT_EQ(UIHandler::I(), pages);
    eng::SceneManager::LoadScene("LoadingScene");
    ASSERT_GT(RunUntilLoaded("LoadingScene"), 0);
    EXPECT_EQ(UIHandler::I(), pages);
    EXPECT_EQ(eng::FindObjectsOfType<UIHandler>().size(), 1u);
}

// An unset value counts as off, as does "false". The setting takes effect as the component is
// added, with no frame run.
TEST_F(BootTest, GameLoaderAppliesTheLogSetting)
{
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"false", false}, {nullptr, false}};
    for (const auto& [value, enabled] : cases) {
        SCOPED_TRACE(value ? value : "unset");
        apptest::ResetRunState();
        eng::Settings::Clear();
        if (value)
            eng::Settings::Set("log.enabled", value);
        eng::GameObject::Create("Loader")->AddComponent<GameLoader>();
        EXPECT_EQ(eng::Log::IsEnabled(), enabled);
    }
}

// The destroyed loader has to compare itself with _i before clearing it; otherwise the departure
// of the first would erase the second.
TEST_F(BootTest, SecondLoaderTakesOverAndOnlyItsOwnDestructionClearsIt)
{
    auto* first = eng::GameObject::Create("A")->AddComponent<GameLoader>();
    auto* second = eng::GameObject::Create("B")->AddComponent<GameLoader>();
    EXPECT_EQ(Pz::PzGameLoader::_i, second);
    eng::DestroyImmediate(&first->gameObject());
    EXPECT_EQ(Pz::PzGameLoader::_i, second);
    eng::DestroyImmediate(&second->gameObject());
    EXPECT_EQ(Pz::PzGameLoader::_i, nullptr);
}

TEST_F(BootTest, CheckLoadGameSendsUnloadedGamesThroughTheLoadingScene)
{
    // Replaces the fixture's version, whose loaders would go on to load a level scene and disturb
    // the count below.
    WriteScene("LoadingScene", ""); // only whether it is loaded matters here
    EXPECT_TRUE(LoadingGame::CheckLoadGame());
    Frames(1);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"LoadingScene"});

    LoadingGame::IsGameLoaded = true;
    EXPECT_FALSE(LoadingGame::CheckLoadGame());
    Frames(1);
    // Still the single load from the first call: a loaded game is not sent back to the loading
    // scene.
    EXPECT_EQ(m_loaded.size(), 1u);
}

} // namespace
