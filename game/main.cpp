// vantrel: the game. Sets up logging, settings, the data folder and the preferences,
// loads the start scene and runs the frame loop (headless for now: fixed 1/60 s).
#include "data/PzMusicSave.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/AutoPlayer.h"
#include "game/LaunchOptions.h"
#include "game/RunReport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Frames (ten simulated minutes) after which a bot run without a level end has stalled.
constexpr int STALL_FRAMES = 36000;

std::string DefaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/vantrel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vantrel";
    return "vantrel-data";
}

bool PrepareDataDir(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        eng::Log::Error("data folder \"" + dir + "\" cannot be created: " + ec.message());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    LaunchOptions options;
    std::string error;
    if (!ParseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "vantrel: %s\n%s", error.c_str(), LaunchUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(LaunchUsage(), stdout);
        return 0;
    }

    eng::Settings::LoadDefault();
    eng::Settings::ApplyEnvironment();
    for (const std::string& o : options.overrides)
        if (!eng::Settings::ApplyOverride(o))
            return 2;
    eng::Log::SetEnabled(eng::Settings::GetBool("log.enabled", true));

    const std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (!PrepareDataDir(dataDir))
        return 1;
    eng::Application::persistentDataPath = dataDir;
    eng::Application::isHeadless = true;
    eng::Prefs::Open(dataDir);
    eng::Random::InitState(options.seed);

    if (!options.headless)
        eng::Log::Warning("no window yet: running headless");
    eng::Physics::LoadSettings(); // layer names must be known before scenes load
    eng::AudioSystem::Init(true);
    Pz::PzMusicSave::SetAudioPauseHandler([](bool paused) { eng::AudioListener::SetPause(paused); });

    const std::string startScene = eng::Settings::GetString("game.start_scene", "FirstScene");
    if (!eng::SceneManager::SceneExists(startScene)) {
        eng::Log::Error("start scene \"" + startScene + "\" not found");
        eng::Prefs::Close();
        return 1;
    }
    eng::SceneManager::LoadScene(startScene);

    // A run that reports levels (the bot's, or one counted with --levels) prints its
    // level-end lines and a summary.
    const bool reported = options.autoplay || options.levels > 0;
    RunReport report(reported ? stdout : nullptr);
    AutoPlayer* bot = options.autoplay ? AutoPlayer::Create(options.missRate, options.seed) : nullptr;

    int status = 0;
    const float frameTime = 1.0f / 60.0f;
    for (int frame = 0; (options.frames < 0 || frame < options.frames) && !eng::Application::quitRequested(); ++frame) {
        report.Frame(frameTime);
        if (options.levels > 0 && report.LevelEnds() >= options.levels)
            break;
        if (bot && report.FramesSinceLevelEnd() > STALL_FRAMES) {
            eng::Log::Error("autoplay: no level ended in " + std::to_string(STALL_FRAMES) +
                            " frames; the bot was at: " + bot->Status() +
                            " (time scale " + std::to_string(eng::Time::timeScale) + ")");
            status = 1;
            break;
        }
    }

    if (bot && status == 0 && options.levels > 0 && report.LevelEnds() < options.levels)
        eng::Log::Warning("autoplay: the run ended after " + std::to_string(report.LevelEnds()) + " of " +
                          std::to_string(options.levels) + " levels; the bot was at: " + bot->Status());
    eng::Prefs::Save();
    if (reported)
        report.Summary();
    eng::Engine::ResetAll();
    eng::AudioSystem::Shutdown();
    eng::Prefs::Close();
    return status;
}
