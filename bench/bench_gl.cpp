// The OpenGL renderer on this machine's software renderer (offscreen EGL unless a
// display is asked for): one frame of a level-sized scene at 540x960, finished with
// glFinish, and the start-up of a process up to its first shown frame.
//
//   bench_gl                          the benchmarks
//   bench_gl --screenshot F [--theme meadow|desert|snow] [--frames N] [--high]
//                                     writes the scene's frame N (default 30) to F
//                                     (--high: from above, to judge shadows)
//   bench_gl --startup-probe          (internal) start, show one frame, exit
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilders.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLHeaders.h"
#include "engine/render/gl/GLRenderBackend.h"
#include "engine/render/gl/RenderSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes the child's environment as an argument, and POSIX leaves it to the program to
// declare this variable. Passing it on gives the probe the variables that main sets.
extern char** environ;

using namespace eng;

namespace {

// Bottle outline as radius and height pairs, from the base at 0 to the lip at 1. The wall is
// straight at radius 0.16 between heights 0.04 and 0.48, which is where the label goes, then
// narrows to a neck of 0.056 below the rim.
const std::vector<glm::vec2> CLASSIC = {{0.140f, 0.000f}, {0.156f, 0.012f}, {0.160f, 0.040f}, {0.160f, 0.480f},
                                        {0.156f, 0.540f}, {0.138f, 0.610f}, {0.104f, 0.680f}, {0.074f, 0.740f},
                                        {0.060f, 0.800f}, {0.056f, 0.900f}, {0.058f, 0.945f}, {0.066f, 0.955f},
                                        {0.066f, 0.985f}, {0.058f, 1.000f}};

// The colour is packed as 0xRRGGBBAA, each byte divided by 255. For 0xDDEFF559 the last byte,
// 0x59, is 89, which gives an alpha of about 0.35.
MaterialPtr Mat(const char* name, unsigned rgba, Shading shading = Shading::Flat, float gloss = 0.0f)
{
    auto m = std::make_shared<Material>(name);
    const glm::vec4 c{static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
    m->SetColour(c);
    m->SetShading(shading);
    m->SetGloss(gloss);
    // Transparency follows from the alpha byte, so callers do not set it: 0xFF divides to exactly
    // 1 and leaves the material as it is, while anything lower, such as 0xE6, makes it
    // transparent.
    if (c.a < 1.0f)
        m->SetTransparency(Transparency::Transparent);
    return m;
}

// The position is local to the parent, or a world position when there is none. The renderer is
// returned so that a caller can go on to scale the new object.
MeshRenderer* Add(const char* name, const MeshPtr& mesh, const MaterialPtr& material, const glm::vec3& pos,
                  Transform* parent = nullptr, bool shadows = true)
{
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(pos);
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(material);
    r->SetCastShadows(shadows);
    return r;
}

ParticleSystem* AddParticles(const char* name, const glm::vec3& pos, float rate, const glm::vec4& a, const glm::vec4& b)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->m_main.m_startLifetime = {0.8f, 1.4f};
    ps->m_main.m_startSpeed = {1.0f, 2.2f};
    ps->m_main.m_startSize = {0.06f, 0.14f};
    ps->m_main.m_startColor.m_min = a;
    ps->m_main.m_startColor.m_max = b;
    ps->m_main.m_startColor.m_random = true;
    ps->m_main.m_gravityModifier = 0.4f;
    // Automatic seeding is turned off so that runs do not differ by their seed, which keeps
    // screenshots and particle counts comparable.
    ps->m_main.m_useAutoRandomSeed = false;
    ps->m_emission.m_rateOverTime = rate;
    ps->m_shape.m_shapeType = ParticleShapeType::Cone;
    ps->m_shape.m_angle = 30.0f;
    ps->m_shape.m_radius = 0.05f;
    ps->m_shape.m_rotation = {-90.0f, 0.0f, 0.0f};
    // Started last, once every setting above is in place.
    ps->Play();
    return ps;
}

// A level as the game shows it: five bottles (glass, tint, liquid, label, cap) on a
// plank bridge over two posts, a few heavier props, and scenery behind the play area.
void BuildLevel(const std::string& theme, bool high = false)
{
    RenderSettings settings;
    // An unknown theme name falls back to the meadow settings. The snow and desert flags below are
    // then both false, so the scenery takes its meadow colours too.
    if (!RenderSettings::Theme(theme, settings))
        settings = RenderSettings::Meadow();
    RenderSettings::Current() = settings;

    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag(Camera::MAIN_CAMERA_TAG);
    // Both views look along +z at the bridge. From 2.3 up and 5.8 away, a pitch of 14 degrees
    // drops about 1.45 and meets the plank near y = 0.85; from 4.8 up and 3.4 away, 50 degrees
    // drops about 4.05, to y = 0.75. Change height, distance and pitch together.
    camGo->transform().SetPosition(high ? glm::vec3(0.0f, 4.8f, -2.2f) : glm::vec3(0.0f, 2.3f, -4.6f));
    camGo->transform().SetEulerAngles({high ? 50.0f : 14.0f, 0.0f, 0.0f});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->SetFieldOfView(55.0f);
    cam->SetFarClipPlane(200.0f);
    cam->SetBackgroundColour(glm::vec4(settings.skyHorizon, 1.0f));

    const MeshPtr body = BuildLathe(CLASSIC, 16, true);
    const MeshPtr tint = BuildLathe(CLASSIC, 16, true);
    const MeshPtr liquid = BuildLathe({{0.148f, 0.02f}, {0.148f, 0.46f}}, 16, true);
    const MeshPtr label = BuildCylinder(0.163f, 0.2f, 16);
    const MeshPtr cap = BuildCrownCap();
    const MeshPtr plank = BuildPlank({3.2f, 0.12f, 0.6f}, 0.03f);
    const MeshPtr post = BuildCylinder(0.09f, 1.0f, 8, true);

    const bool snow = theme == "snow", desert = theme == "desert";
    const auto wood = Mat("wood_plank", 0xB9804AFF);
    const auto postWood = Mat("wood_post", 0x8A5A36FF);
    const auto glass = Mat("glass_clear", 0xDDEFF559, Shading::Lit, 0.85f);
    // Tints, liquids, labels and caps hold three entries each because the bottle loop indexes all
    // four arrays with the same i % 3. Bottles 0 and 3 therefore look alike, as do 1 and 4, and
    // they share their material objects.
    const MaterialPtr tints[] = {Mat("glass_green", 0x3FAE5A8C, Shading::Lit, 0.85f),
                                 Mat("glass_blue", 0x3F7FD68C, Shading::Lit, 0.85f),
                                 Mat("glass_amber", 0xD9902E8C, Shading::Lit, 0.85f)};
    const MaterialPtr liquids[] = {Mat("liquid_water", 0x7CC8F099, Shading::Lit, 0.6f),
                                   Mat("liquid_cola", 0x4A2414E6, Shading::Lit, 0.6f),
                                   Mat("liquid_orange", 0xF28C28D9, Shading::Lit, 0.6f)};
    const MaterialPtr labels[] = {Mat("label_cream", 0xF3E9D2FF, Shading::Flat, 0.1f), Mat("label_red", 0xD8392BFF),
                                  Mat("label_yellow", 0xF5C842FF)};
    const MaterialPtr caps[] = {Mat("cap_metal_silver", 0xC8CDD2FF, Shading::Flat, 0.7f),
                                Mat("cap_metal_red", 0xD8392BFF, Shading::Flat, 0.7f),
                                Mat("cap_metal_gold", 0xE0B040FF, Shading::Flat, 0.7f)};

    Add("Bridge", plank, wood, {0.0f, 0.86f, 1.2f});
    Add("PostL", post, postWood, {-1.3f, 0.4f, 1.2f});
    Add("PostR", post, postWood, {1.3f, 0.4f, 1.2f});
    for (int i = 0; i < 5; ++i) {
        const int k = i % 3;
        GameObject* bottle = GameObject::Create("Bottle" + std::to_string(i));
        // The bottles stand 0.6 apart, from x = -1.2 to 1.2. The height 0.92 is the plank's
        // centre, 0.86, plus half its thickness of 0.12, so the base of the outline rests on its
        // top.
        bottle->transform().SetPosition({-1.2f + 0.6f * static_cast<float>(i), 0.92f, 1.2f});
        bottle->AddComponent<MeshFilter>()->SetSharedMesh(body);
        bottle->AddComponent<MeshRenderer>()->SetSharedMaterial(glass);
        Transform* t = &bottle->transform();
        // The layers are nested so that no two walls coincide: glass at radius 0.16, tint at 0.16
        // * 0.96 = 0.1536, liquid at 0.148, and the label outside at 0.163. Tint and liquid cast
        // no shadow, as they lie within the glass outline and would add drawing work without
        // changing its shape.
        Add("Tint", tint, tints[k], {0, 0, 0}, t, false)->transform().SetLocalScale({0.96f, 0.99f, 0.96f});
        Add("Liquid", liquid, liquids[k], {0, 0, 0}, t, false);
        Add("Label", label, labels[k], {0, 0.3f, 0}, t);
        Add("Cap", cap, caps[k], {0, 0.97f, 0}, t);
    }
    // Heavy props beside the bridge.
    Add("Crate", BuildPlank({0.7f, 0.7f, 0.7f}, 0.05f), Mat("wood_crate", 0xA8743FFF), {-2.1f, 0.35f, 2.6f});
    Add("Stone", BuildSphere(0.45f, 1, true), Mat("stone", 0x9A9A94FF), {2.2f, 0.3f, 2.9f});
    Add("Barrel", BuildCylinder(0.32f, 0.8f, 12, true), Mat("metal_rust", 0x9E5A3CFF), {2.6f, 0.4f, 4.2f});

    // Scenery behind the play area.
    const auto ground2 = desert ? Mat("desert_sand_dark", 0xD9A866FF) : snow ? Mat("snow_drift", 0xCFDDEBFF)
                                                                            : Mat("meadow_hill", 0x93CF6AFF);
    const auto trunk = Mat("trunk", 0x8A5A36FF);
    const auto leaves = desert ? Mat("desert_cactus", 0x5E9E4AFF) : snow ? Mat("snow_pine", 0x2F6E55FF)
                                                                         : Mat("meadow_leaves", 0x4FA54AFF);
    const auto rock = desert ? Mat("desert_rock", 0xC97A4FFF) : snow ? Mat("snow_rock", 0x8B96A3FF) : Mat("stone_mossy", 0x7E8F6AFF);
    const MeshPtr hill = BuildSphere(1.0f, 2, true);
    // One sphere mesh serves all three hills, stretched by the scale below. Their centres are sunk
    // to y = -2 so that only the upper part rises behind the scene, and the middle one stands 6
    // further back.
    for (int i = 0; i < 3; ++i) {
        MeshRenderer* h = Add("Hill", hill, ground2, {-14.0f + 14.0f * static_cast<float>(i), -2.0f, 38.0f + 6.0f * static_cast<float>(i % 2)}, nullptr, false);
        h->transform().SetLocalScale({11.0f, 6.0f, 8.0f});
    }
    const MeshPtr cone = BuildCone(0.9f, 2.4f, 7, true);
    const MeshPtr stem = BuildCylinder(0.15f, 0.8f, 6, true);
    // Each entry is the foot of a tree on the ground. With the shapes centred on their origins,
    // the trunk spans 0 to 0.8 and the crown 0.7 to 3.1, an overlap that leaves no gap between
    // them.
    const glm::vec3 trees[] = {{-4.5f, 0, 9}, {-6.5f, 0, 14}, {4.8f, 0, 10}, {7.0f, 0, 16}, {-2.8f, 0, 18}, {2.5f, 0, 21}};
    for (const glm::vec3& p : trees) {
        Add("Trunk", stem, trunk, p + glm::vec3(0, 0.4f, 0));
        Add("Crown", cone, leaves, p + glm::vec3(0, 1.9f, 0));
    }
    Add("Rock", BuildSphere(0.7f, 0, true), rock, {-3.4f, 0.3f, 6.0f});
    Add("Rock", BuildSphere(0.5f, 0, true), rock, {3.8f, 0.2f, 7.0f});

    // Bottle tops are at 0.92 + 1.0 = 1.92, so both emitters sit just above a lip: this one over
    // the middle bottle, the next over the first.
    AddParticles("Splash", {0.0f, 1.95f, 1.2f}, 60.0f, {0.6f, 0.85f, 1.0f, 0.9f}, {1.0f, 1.0f, 1.0f, 0.8f});
    AddParticles("Sparkle", {-1.2f, 1.95f, 1.2f}, 30.0f, {1.0f, 0.85f, 0.3f, 1.0f}, {1.0f, 1.0f, 0.8f, 1.0f});
}

// Owns the platform and the renderer for one run. A failed start leaves ok false with the reason
// in error, so callers must check ok before they use gl, which is null in that case.
struct Session {
    Platform platform;
    std::unique_ptr<RenderSystem> render;
    GLRenderBackend* gl = nullptr;
    bool ok = false;
    std::string error;

    Session()
    {
        PlatformConfig config;
        config.hidden = true;
        config.vsync = false;
        if (!platform.Init(config, error))
            return;
        auto backend = GLRenderBackend::Create(error);
        if (!backend)
            return;
        // Taken before the move below, which empties backend. The pointer does not own the back
        // end and is good only as long as render lives.
        gl = backend.get();
        render = std::make_unique<RenderSystem>(std::move(backend));
        Engine::AddSystem(render.get());
        ok = true;
    }
    ~Session()
    {
        // The renderer goes first and the platform last, because GL objects can be deleted only
        // while their context still exists.
        render.reset();
        Engine::ResetAll();
        platform.Shutdown();
    }
};

Session& Shared()
{
    // Built on the first call and kept, since the library may call a benchmark function several
    // times while it settles the iteration count. A failed start is kept as well and not tried
    // again. The session is never deleted, so its destructor does not run.
    static Session* s = [] {
        auto* session = new Session();
        if (session->ok) {
            Random::InitState(7);
            BuildLevel("meadow");
            Engine::RunFrames(30); // particles up to their steady count
        }
        return session;
    }();
    return *s;
}

// Time is the wall-clock length of one frame: simulation, drawing and glFinish.
void BM_GLLevelFrame(benchmark::State& state)
{
    Session& s = Shared();
    if (!s.ok) {
        state.SkipWithError(("no GL context: " + s.error).c_str());
        return;
    }
    for (auto _ : state) {
        Engine::Frame(1.0f / 60.0f);
        // GL calls may return while their work is still queued; without this wait an iteration
        // could leave part of its cost to a later one.
        glFinish();
    }
    // Read once after the loop, so the counters are not summed over the iterations.
    const GLFrameStats& st = s.gl->frameStats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["triangles"] = st.triangles;
    state.counters["particles"] = st.particles;
    state.counters["shadows"] = st.shadows;
}
// Wall-clock time is needed because work done on rasteriser threads does not show in the CPU time
// of the benchmark's own thread.
BENCHMARK(BM_GLLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the spawn of a process to its first shown frame and exit: the probe builds the
// platform, the renderer and the level, draws one frame and shows it.
void BM_GLStartupToFirstFrame(benchmark::State& state)
{
    // On Linux this link names the running program, so the probe is the same binary wherever it
    // was started from. The arrays are writable because argv takes pointers to non-const char.
    char self[] = "/proc/self/exe";
    char flag[] = "--startup-probe";
    char* argv[] = {self, flag, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        // posix_spawn returns an error number directly instead of -1, so any value other than zero
        // is a failure.
        if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the probe");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit code means something only after a normal exit, so that is tested first; a probe
        // killed by a signal also counts as failed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed (no GL context?)");
            return;
        }
    }
}
// Each iteration starts a whole process, so the count is fixed at ten. The child's CPU time is not
// the parent's, hence real time.
BENCHMARK(BM_GLStartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int StartupProbe()
{
    const auto start = std::chrono::steady_clock::now();
    {
        Session s;
        if (!s.ok) {
            std::fprintf(stderr, "startup probe: %s\n", s.error.c_str());
            return 1;
        }
        BuildLevel("meadow");
        Engine::Frame(1.0f / 60.0f); // the platform shows it at the end of the frame
        glFinish();
        // Taken before the session is torn down and counted from the entry to this function. The
        // benchmark's figure is longer: it also holds process loading, teardown and exit.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (std::getenv("VANTREL_STARTUP_VERBOSE"))
            std::fprintf(stderr, "first frame shown %.1f ms after main\n", ms);
    }
    return 0;
}

int Screenshot(const std::string& path, const std::string& theme, int frames, bool high)
{
    Session s;
    if (!s.ok) {
        std::fprintf(stderr, "bench_gl: %s\n", s.error.c_str());
        return 1;
    }
    Random::InitState(7);
    BuildLevel(theme, high);
    // Runs all but the last frame. The capture is requested before the final Frame call, so 30
    // means 29 frames here and one captured; zero or a negative count still draws that one.
    Engine::RunFrames(std::max(frames - 1, 0));
    ScreenCapture::CaptureScreenshot(path);
    Engine::Frame(1.0f / 60.0f);
    const GLFrameStats& st = s.gl->frameStats();
    std::printf("%s: %d draw calls, %d triangles, %d shadows, %d particles\n", path.c_str(), st.drawCalls, st.triangles,
                st.shadows, st.particles);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The goal is set for four rasteriser threads on the offscreen EGL driver.
    setenv("LP_NUM_THREADS", "4", 0);
    // The final 0 keeps a value the caller has already set, so a real display can still be chosen
    // from outside. It has to be set before a Session starts the platform.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string shot, theme = "meadow";
    int frames = 30;
    bool high = false;
    for (int i = 1; i < argc; ++i) {
        // Leaves before the benchmark library is initialised, so its set-up is not part of the
        // measured start.
        if (std::strcmp(argv[i], "--startup-probe") == 0)
            return StartupProbe();
        // An option that lacks its value matches no branch and is skipped, as are the library's
        // own flags, which Initialize reads later. A frame count that is not a number becomes 0
        // through atoi.
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (std::strcmp(argv[i], "--theme") == 0 && i + 1 < argc)
            theme = argv[++i];
        else if (std::strcmp(argv[i], "--high") == 0)
            high = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
    }
    if (!shot.empty())
        return Screenshot(shot, theme, frames, high);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
