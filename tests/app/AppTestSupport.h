#pragma once
// Shared fixture of the application-shell tests: a clean engine and in-memory
// preferences, a temporary asset folder for scenes, captured log lines, and the
// run-wide statics of the boot flow back at their start values.
#include "ads/PzAdsHandler.h"
#include "app/LoadingGame.h"
#include "app/PzGameLoader.h"
#include "data/PzMusicSave.h"
#include "data/TimeManager.h"
#include "data/UserData.h"
#include "data/UserStorage.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "services/PzGARemoteCfgs.h"
#include "ui/FadeOutScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace apptest {

// Everything a boot or a run leaves behind in statics. clearPrefs empties the in-memory
// store; leave it off around a store on disk, where it would wipe the file at the next Open.
inline void ResetRunState(bool clearPrefs = true)
{
    eng::Engine::ResetAll();
    eng::Prefs::Close();
    if (clearPrefs)
        eng::Prefs::DeleteAll();
    UserData::ResetCaches();
    Pz::PzMusicSave::ResetCaches();
    UserStorage::ResetStatics();
    TimeManager::ResetStatics();
    FadeOutScreen::ResetStatics();
    LoadingGame::IsGameLoaded = false;
    Pz::PzGameLoader::GA_hasInitializeBeenCalled = false;
    Pz::PzAdsHandler::ResetRunState();
    Pz::PzGARemoteCfgs::m_isUpdate = false;
    eng::Input::multiTouchEnabled = true;
    eng::Log::SetEnabled(true);
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run here as well as in TearDown, so statics left behind by code outside this fixture do
        // not reach the test.
        ResetRunState();
        eng::Settings::Clear();
        // GameLoader applies this setting and switches logging off when it is unset, which would
        // leave m_log without the lines that a boot test looks for.
        eng::Settings::Set("log.enabled", "true");
        // A fixed seed makes random draws the same on each run, so tests of random spreads are
        // repeatable.
        eng::Random::InitState(7);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together keep tests that run at the same time in separate processes
        // out of each other's folders.
        m_assets = std::filesystem::temp_directory_path() /
                   (std::string("vantrel-app-") + info->test_suite_name() + "-" + info->name());
        // Clears what an aborted earlier run of the same test may have left.
        std::filesystem::remove_all(m_assets);
        std::filesystem::create_directories(m_assets / "scenes");
        // Has to be read before SetAssetDir replaces it; TearDown puts it back.
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(m_assets.string());
        // The sink captures this, so TearDown has to remove it before the fixture is destroyed.
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            m_log.push_back({level, std::string(line)});
        });
        m_sceneToken = eng::SceneManager::AddSceneLoaded([this](eng::Scene& scene, eng::LoadSceneMode) {
            m_loaded.push_back({scene.name(), eng::Time::frameCount, eng::Time::unscaledTime});
        });
    }
    void TearDown() override
    {
        ResetRunState();
        eng::Settings::Clear();
        eng::Log::SetSink(nullptr);
        eng::Resources::SetAssetDir(m_oldAssets);
        std::filesystem::remove_all(m_assets);
    }

    void WriteScene(const std::string& name, const std::string& objects)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a scene load reads it. Several objects are passed as one comma-separated
        // JSON string.
        std::ofstream(m_assets / "scenes" / (name + ".json")) << "{\"objects\": [" << objects << "]}";
    }
    // A fixed step of 1/60 s: 60 frames are one second, whatever the speed of the machine.
    static void Frames(int n) { eng::Engine::RunFrames(n, 1.0f / 60.0f); }

    bool Logged(eng::LogLevel level, const std::string& line) const
    {
        for (const auto& l : m_log)
            if (l.level == level && l.text == line)
                return true;
        return false;
    }
    // Counts lines that contain the part, not occurrences; Logged, by contrast, needs the whole
    // line and its level to match.
    int CountLogged(const std::string& part) const
    {
        int n = 0;
        for (const auto& l : m_log)
            n += l.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> LoadedNames() const
    {
        std::vector<std::string> names;
        for (const auto& l : m_loaded)
            names.push_back(l.scene);
        return names;
    }

    struct Line {
        eng::LogLevel level;
        std::string text;
    };
    // The time is the unscaled clock, so intervals between loads can be measured even with the
    // time scale at 0.
    struct Loaded {
        std::string scene;
        int frame;
        float time;
    };
    std::vector<Line> m_log;
    std::vector<Loaded> m_loaded;
    std::filesystem::path m_assets;
    std::string m_oldAssets;
    int m_sceneToken = 0;
};

} // namespace apptest
