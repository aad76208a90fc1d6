// vantrel: the game. Sets up logging, settings, the data folder, the preferences,
// physics, audio and the window, loads the start scene and runs the frame loop: real
// time in a window, a fixed 1/60 s when headless.
#include "app/PzHaptics.h"
#include "ads/PzGoogleAdsHandler.h"
#include "app/SplashGoneDetector.h"
#include "data/PzMusicSave.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/Web.h"
#include "engine/physics/Physics.h"
#include "engine/platform/BrowserPage.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLInterfaceRenderer.h"
#include "engine/video/VideoTextures.h"
#include "engine/render/gl/GLRenderBackend.h"
#include "engine/render/gl/Overlay.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/draw/SpriteAtlas.h"
#include "game/AutoPlayer.h"
#include "game/FrameProfile.h"
#include "game/InstanceLock.h"
#include "game/LaunchOptions.h"
#include "game/Replay.h"
#include "game/RunReport.h"
#include "game/ShotMoment.h"
#include "game/TapScript.h"
#include "services/analytics/Analytics.h"
#include "game/WebPage.h"
#include "ui/FadeOutScreen.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Frames (three simulated minutes, several times the longest level) after which a bot
// run without a level end has stalled.
constexpr int STALL_FRAMES = 10800;

std::string DefaultDataDir()
{
    if (eng::BrowserPage::Active())
        return eng::BrowserPage::DataDir();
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

// The interface drawn over the world, the scene fade and the splash check's pixel read.
std::unique_ptr<eng::GLInterfaceRenderer> InstallInterface(eng::GLRenderBackend& gl)
{
    std::string why;
    auto ui = eng::GLInterfaceRenderer::CreateForGame(gl, eng::Resources::AssetDir(), why);
    if (!ui) {
        eng::Log::Error("ui: the interface cannot be drawn: " + why);
        eng::SpriteAtlas::Shared().Build(eng::Resources::AssetDir(), false);
    }
    if (ui) {
        ui->SetExternalImages([](std::string_view name, eng::UITextureImage& out) {
            const eng::VideoTexture* video = eng::VideoTextures::Find(name);
            if (!video)
                return false;
            out = eng::UITextureImage{video->width, video->height, &video->rgba, video->version};
            return true;
        });
    }
    FadeOutScreen::drawHook = [](const FadeOutScreen::Draw& d) {
        // The fade's texture is plain black: only the tint's alpha shows.
        eng::Overlay::DrawFullScreen(glm::vec4(0.0f, 0.0f, 0.0f, d.tint.a), d.depth);
    };
    Pz::SplashGoneDetector::readScreenPixel = [] {
        eng::CaptureImage pixel;
        std::string error;
        if (!eng::ScreenCapture::ReadPixels({eng::Screen::width / 2, 0, 1, 1}, 4, pixel, error) || pixel.pixels.size() < 4)
            return glm::vec4(1.0f); // nothing to read: the splash counts as gone
        return glm::vec4(pixel.pixels[0], pixel.pixels[1], pixel.pixels[2], pixel.pixels[3]) / 255.0f;
    };
    return ui;
}

// The game's haptic patterns and its single vibration reach the platform's haptics
// (a rumble device when there is one, else a debug line).
void InstallHaptics()
{
    using Pattern = Pz::PzHaptics::Pattern;
    Pz::PzHaptics::Install(
        [](Pattern p) {
            switch (p) {
            case Pattern::Light: eng::Haptics::Play(eng::HapticPattern::Light); break;
            case Pattern::Medium: eng::Haptics::Play(eng::HapticPattern::Medium); break;
            case Pattern::Heavy: eng::Haptics::Play(eng::HapticPattern::Heavy); break;
            case Pattern::Success: eng::Haptics::Play(eng::HapticPattern::Success); break;
            case Pattern::Failure: eng::Haptics::Play(eng::HapticPattern::Failure); break;
            }
        },
        [] { eng::Haptics::Vibrate(); });
}

// Today on the device's calendar: a recorded run keeps the day it started on.
CalendarDate LocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A replay plays the recording as it was: the options that shape a run come from it.
bool TakeReplay(LaunchOptions& options, ReplayFile& file, std::string& error)
{
    if (!options.overrides.empty() || options.seedGiven || options.autoplay || !options.taps.empty() ||
        options.levels > 0 || options.frames >= 0) {
        error = "--replay plays the recording as it was: it takes no --set, --seed, --autoplay, --tap, --levels or --frames";
        return false;
    }
    if (!file.Read(options.replay, error))
        return false;
    options.seed = file.seed;
    options.overrides = file.overrides;
    options.frames = file.frames;
    options.headless = true; // no window: nothing but the recording gives input
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    FrameProfile profile; // first: its clock stands in for the process start
#if defined(__GLIBC__)
    // One malloc arena for all threads: the software renderer's threads and the sprite
    // atlas's helpers would each keep an arena of their own (rendered: about 6 MB more
    // peak memory, for threads that allocate little; frame times the same either way).
    mallopt(M_ARENA_MAX, 1);
#endif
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

    ReplayFile replay;
    const bool replaying = !options.replay.empty();
    const bool recording = !options.record.empty();
    if (replaying && !TakeReplay(options, replay, error)) {
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
        return 2;
    }

    eng::Settings::LoadDefault();
    eng::Settings::ApplyEnvironment();
    for (const std::string& o : options.overrides)
        if (!eng::Settings::ApplyOverride(o))
            return 2;
    eng::Log::SetEnabled(eng::Settings::GetBool("log.enabled", true));

    const std::string content = recording || replaying ? ContentHash(eng::Resources::AssetDir()) : std::string();
    if (replaying && replay.content != content) {
        std::fprintf(stderr,
                     "vantrel: %s was recorded with other game content (assets %s, here %s); replay it with the "
                     "build it was made with\n",
                     options.replay.c_str(), replay.content.c_str(), content.c_str());
        return 2;
    }

    // A replay never touches the player's data: it runs on the recorded store, in memory.
    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (replaying) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-replay-XXXXXX").string();
        dataDir = mkdtemp(pattern.data()) ? pattern : std::string("vantrel-replay");
    }
    if (!PrepareDataDir(dataDir))
        return 1;
    InstanceLock lock; // held to the end of main, or of the process
    if (!replaying && !lock.Acquire(dataDir, error)) {
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
        return 1;
    }
    eng::Application::persistentDataPath = dataDir;
    eng::Application::isHeadless = true;
    ReplayPlayer player(replay);
    ReplayRecorder recorder;
    if (replaying) {
        player.Prepare();
    } else {
        eng::Prefs::Open(dataDir);
    }
    eng::BrowserPage::Init();
    if (recording) {
        const CalendarDate today = LocalDate();
        DailyReward::SetClock([today] { return today; });
        ReplayFile header;
        header.content = content;
        header.seed = options.seed;
        header.date = today;
        header.report = options.autoplay || options.levels > 0;
        for (const std::string& o : options.overrides)
            if (!eng::Settings::IsSecret(o.substr(0, o.find('='))))
                header.overrides.push_back(o);
        recorder.Begin(std::move(header));
    }
    eng::Random::InitState(options.seed);

    if (!options.screenshot.empty() && options.frames < 1) {
        std::fprintf(stderr, "vantrel: --screenshot needs --frames N (N >= 1)\n");
        eng::Prefs::Close();
        return 2;
    }
    // Headless runs never reach the network: their requests fail at once.
    eng::WebRequests::InstallForRun(options.headless);
    eng::Engine::AddSystem(&eng::WebRequests::PumpSystem());
    eng::Physics::LoadSettings(); // layer names must be known before scenes load
    InstallHaptics();
    eng::AudioSystem::Init(options.headless);

    // A window when playing; an offscreen context when a headless run wants a picture.
    eng::Platform platform; // outlives the render system
    std::unique_ptr<eng::RenderSystem> render;
    std::unique_ptr<eng::GLInterfaceRenderer> interface;
    if (!options.headless || !options.screenshot.empty() || (replaying && replay.rendered)) {
        eng::PlatformConfig config;
        config.forceOffscreen = options.headless;
        config.requireDisplay = !options.headless;
        std::string why;
        std::unique_ptr<eng::GLRenderBackend> gl;
        if (platform.Init(config, why))
            gl = eng::GLRenderBackend::Create(why);
        if (gl) {
            interface = InstallInterface(*gl);
            render = std::make_unique<eng::RenderSystem>(std::move(gl));
        } else {
            platform.Shutdown();
            if (!options.screenshot.empty()) {
                eng::Log::Error("--screenshot: no rendering: " + why);
                eng::Prefs::Close();
                return 1;
            }
            // A player's run with no window would play to nobody: say so and stop.
            std::fprintf(stderr, "vantrel: no window: %s; run with --headless, or set SDL_VIDEODRIVER=offscreen\n",
                         why.c_str());
            eng::Prefs::Close();
            return 1;
        }
    }
    if (!render) {
        eng::Application::isHeadless = true;
        // Nothing is drawn, but layout still needs the sprites' sizes.
        eng::SpriteAtlas::Shared().Build(eng::Resources::AssetDir(), false);
        render = std::make_unique<eng::RenderSystem>(std::make_unique<eng::NullRenderBackend>(/*recordDraws=*/false));
    }
    eng::Engine::AddSystem(render.get());
    if (recording)
        recorder.SetRendered(interface != nullptr || !eng::Application::isHeadless);
    if (options.profile)
        profile.Attach(*render);
    profile.SetInterfaceRenderer(interface.get());
    TapScript taps(options.taps);
    if (!options.taps.empty())
        taps.Attach();
    std::unique_ptr<ShotMoment> moment;
    if (options.screenshotAt.kind != ShotMomentKind::None) {
        moment = std::make_unique<ShotMoment>(options.screenshotAt, options.screenshot);
        if (!moment->Validate(error)) {
            std::fprintf(stderr, "vantrel: %s\n", error.c_str());
            eng::Prefs::Close();
            return 2;
        }
        moment->Attach(options.taps.empty() ? nullptr : &taps);
    }
    // The browser's bot steps a fixed 1/60 s per animation frame, as headless runs do.
    const bool realTime = platform.initialised() && !platform.offscreen() && !(eng::BrowserPage::Active() && options.autoplay);
    eng::FrameClock clock;
    clock.SetPacing(!platform.vsync());
    Pz::PzMusicSave::SetAudioPauseHandler([](bool paused) { eng::AudioListener::SetPause(paused); });

    const std::string startScene = eng::Settings::GetString("game.start_scene", "FirstScene");
    if (!eng::SceneManager::SceneExists(startScene)) {
        eng::Log::Error("start scene \"" + startScene + "\" not found");
        eng::Prefs::Close();
        return 1;
    }
    // Every scene of the game is needed: one that cannot load ends the run with its
    // error (logged by the scene manager) instead of a screen that never changes.
    bool sceneFailed = false;
    eng::SceneManager::onLoadFailed = [&sceneFailed](const std::string& scene) {
        std::fprintf(stderr, "vantrel: the game cannot go on without scene \"%s\"\n", scene.c_str());
        sceneFailed = true;
        eng::Application::Quit();
    };
    eng::SceneManager::LoadScene(startScene);

    // A run that reports levels (the bot's, or one counted with --levels) prints its
    // level-end lines and a summary.
    const bool reported = replaying ? replay.report : options.autoplay || options.levels > 0;
    RunReport report(reported ? stdout : nullptr);
    AutoPlayer* bot = options.autoplay ? AutoPlayer::Create(options.missRate, options.seed) : nullptr;

    int status = 0;
    const float frameTime = 1.0f / 60.0f;
    int frame = 0;
    // One frame; false when the run is over.
    const auto step = [&]() -> bool {
        if ((options.frames >= 0 && frame >= options.frames) || eng::Application::quitRequested())
            return false;
        if (!options.screenshot.empty() && !moment && frame == options.frames - 1)
            eng::ScreenCapture::CaptureScreenshot(options.screenshot);
        float dt = realTime ? clock.Tick() : frameTime;
        if (replaying)
            dt = player.BeforeFrame(frame);
        report.Frame(dt);
        if (recording)
            recorder.AfterFrame(frame, dt);
        ++frame;
        if (options.levels > 0 && report.LevelEnds() >= options.levels)
            return false;
        if (moment && moment->reached())
            return false;
        if (bot && report.FramesSinceLevelEnd() > STALL_FRAMES) {
            eng::Log::Error("autoplay: " + AutoPlayer::LevelName() + ": no level ended in " +
                            std::to_string(STALL_FRAMES) +
                            " frames; the bot was at: " + bot->Status() +
                            " (time scale " + std::to_string(eng::Time::timeScale) + ")");
            status = 1;
            return false;
        }
        return true;
    };
    // What follows the last frame.
    const auto finish = [&]() -> int {
        eng::SceneManager::onLoadFailed = nullptr;
        if (sceneFailed)
            status = 1;
        if (bot && status == 0 && options.levels > 0 && report.LevelEnds() < options.levels)
            eng::Log::Warning("autoplay: the run ended after " + std::to_string(report.LevelEnds()) + " of " +
                              std::to_string(options.levels) + " levels; the bot was at: " + bot->Status());
        if (moment && !moment->reached()) {
            eng::Log::Error(moment->NotReachedMessage(report.Frames()));
            status = 1;
        } else if (!taps.Done()) {
            eng::Log::Error(taps.NotDoneMessage(report.Frames()));
            status = 1;
        } else if (moment && eng::ScreenCapture::writtenCount() == 0) {
            status = 1; // the write failed (logged with its reason)
        }
        if (!options.screenshot.empty() && !moment && eng::ScreenCapture::writtenCount() == 0) {
            // The run ended before its last frame (quit or --levels): take the picture now.
            eng::ScreenCapture::CaptureScreenshot(options.screenshot);
            eng::Engine::Frame(frameTime);
            if (eng::ScreenCapture::writtenCount() == 0)
                status = 1;
        }
        if (recording || replaying) {
            const std::string hash = StateHash(frame);
            std::printf("state %s frames %d\n", hash.c_str(), frame);
            if (recording && !recorder.Finish(options.record, frame, hash, error)) {
                eng::Log::Error("--record: " + error);
                status = 1;
            }
            if (replaying && hash != replay.endHash) {
                eng::Log::Error("--replay: the state after " + std::to_string(frame) + " frames is " + hash +
                                ", the recording ended at " + replay.endHash);
                status = 1;
            } else if (replaying) {
                std::printf("replay: the state matches the recording\n");
            }
            DailyReward::SetClock(nullptr);
        }
        Pz::Analytics::Shutdown(); // the session's end waits in the queue for the next run
        eng::Prefs::Save();
        if (reported)
            report.Summary();
        if (options.profile)
            profile.Print(stdout);
        Pz::PzGoogleAdsHandler::DestroyInstance(); // the ad network's thread ends before the engine
        eng::Engine::ResetAll();
        render.reset(); // the GL back end goes before its context
        interface.reset();
        eng::FontMetrics::SetCurrent(nullptr);
        FadeOutScreen::drawHook = nullptr;
        Pz::SplashGoneDetector::readScreenPixel = nullptr;
        platform.Shutdown();
        eng::AudioSystem::Shutdown();
        eng::WebRequests::Install(nullptr);
        eng::Prefs::Close();
        if (replaying) {
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
        }
        return status;
    };
    if (WebPage::Active())
        return WebPage::RunFrameLoop(step, finish); // the browser's animation frames drive it
    while (step()) {
    }
    return finish();
}
