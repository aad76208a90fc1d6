// The real game, booted from its start scene, touches the heap in no steady frame: idle
// on the home view, while the aim marker sweeps, and while a kick plays out, headless
// and drawn by the GL back end. Frames that change what is on screen (a scene load, a
// phase's first frames starting their routines, the run's first shot growing buffers)
// may allocate; the frames after them may not. Counted through the global allocator:
// the game's and the engine's code (the GL driver allocates through malloc, uncounted).
#include "tests/play/PlayTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include "data/UserData.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLInterfaceRenderer.h"
#include "engine/render/gl/GLRenderBackend.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/draw/SpriteAtlas.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqLevelManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using testsupport::CountAllocations;

enum class Phase { Other, Home, Aiming, Kick };

const char* PhaseName(Phase p)
{
    switch (p) {
    case Phase::Home: return "home";
    case Phase::Aiming: return "aiming";
    case Phase::Kick: return "kick";
    default: return "other";
    }
}

Phase CurrentPhase()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    if (!lm || lm->IsFinished())
        return Phase::Other;
    if (!lm->IsStarted())
        return Phase::Home;
    if (lm->m_targetingBottle)
        return Phase::Kick;
    const TqTargetMov* aim = lm->m_targetMov.Get();
    if (aim && (aim->IsSweepingX() || aim->IsSweepingY()))
        return Phase::Aiming;
    return Phase::Other;
}

// Frames of a phase counted as steady once the phase has lasted this long: its first
// frames start routines and show objects.
constexpr int SETTLING_FRAMES = 10;
// Frames the finger waits in each sweep before it stops the marker on the circle.
constexpr int LOOK_FRAMES = 45;

// The real start scene, a returning player at level 2; a finger that taps to play and
// stops the aim on the circle's centre (decided between frames, so the test's own work
// is not counted); each frame's allocations noted under the phase it ran in.
class SteadyFrameAllocationTest : public playtest::LevelPlayTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        LevelPlayTest::SetUp();
        // Sounds through the sound library (on the test environment's null device), as a
        // windowed game plays them: the silent back end keeps every play for tests.
        eng::AudioSystem::Init(false);
        if (GetParam())
            StartRendering();
        else
            eng::SpriteAtlas::Shared().Build(eng::Resources::AssetDir(), false);
        if (!m_render) {
            m_render = std::make_unique<eng::RenderSystem>(std::make_unique<eng::NullRenderBackend>(false));
            eng::Engine::AddSystem(m_render.get());
        }
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        m_render.reset();
        m_ui.reset();
        eng::FontMetrics::SetCurrent(nullptr);
        eng::AudioSystem::Shutdown();
        LevelPlayTest::TearDown();
        if (m_platform)
            m_platform->Shutdown();
    }

    // The offscreen GL back end with the interface pass, as a windowed game draws.
    void StartRendering()
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "GL under LeakSanitizer";
#endif
        m_platform = std::make_unique<eng::Platform>();
        eng::PlatformConfig config;
        config.width = 540;
        config.height = 960;
        config.hidden = true;
        config.vsync = false;
        std::string error;
        if (!m_platform->Init(config, error))
            GTEST_SKIP() << "no GL context on this machine: " << error;
        eng::Engine::RemoveSystem(m_platform.get()); // never show a frame
        auto backend = eng::GLRenderBackend::Create(error);
        ASSERT_TRUE(backend) << error;
        m_ui = eng::GLInterfaceRenderer::CreateForGame(*backend, eng::Resources::AssetDir(), error);
        ASSERT_TRUE(m_ui) << error;
        m_render = std::make_unique<eng::RenderSystem>(std::move(backend));
        eng::Engine::AddSystem(m_render.get());
    }

    // What a player's finger does before this frame.
    void Touch(bool mayPlay)
    {
        TqLevelManager* lm = Manager();
        TqTargetMov* aim = Aim();
        if (!lm || lm->IsFinished())
            return;
        if (!lm->IsStarted()) {
            if (mayPlay && lm->m_timer > 0.3f && m_frame % 20 == 0)
                eng::Input::QueueTap(glm::vec2(270.0f, 300.0f));
            m_stage = 0;
            return;
        }
        TqTargetHandler* circle = aim ? FirstCircleInUse(*aim) : nullptr;
        if (!circle || !lm->IsReadyToKick() || !aim->IsMarkerShown() || lm->m_targetingBottle) {
            m_stage = 0;
            m_sweepFrames = 0;
            return;
        }
        if (++m_sweepFrames < LOOK_FRAMES)
            return; // the player watches the marker sweep for a while
        const glm::vec3 c = circle->transform().position();
        const glm::vec2 next = NextMarkerPosition(*aim);
        const glm::vec3 now = aim->m_target ? aim->m_target->position() : glm::vec3(next, 0.0f);
        const float reach = std::max(2.0f, 0.51f * glm::length(next - glm::vec2(now)));
        if (m_stage == 0 && aim->IsSweepingX() && aim->m_skipCount == 0 && std::fabs(next.x - c.x) <= reach) {
            eng::Input::QueueTap(glm::vec2(270.0f, 100.0f));
            m_stage = 1;
            m_sweepFrames = 0;
        } else if (m_stage == 1) {
            m_stage = aim->IsSweepingY() ? 2 : 0;
        } else if (m_stage == 2 && aim->IsSweepingY() && aim->m_skipCount == 0 && std::fabs(next.y - c.y) <= reach) {
            eng::Input::QueueTap(glm::vec2(270.0f, 100.0f));
            m_stage = 3;
        }
    }

    void CountedFrame(bool mayPlay)
    {
        Touch(mayPlay);
        const Phase before = CurrentPhase();
        m_streak = before == m_last ? m_streak + 1 : 0;
        if (m_last == Phase::Kick && before != Phase::Kick)
            ++m_shots;
        m_last = before;
        const long n = CountAllocations([] { eng::Engine::Frame(playtest::FRAME); });
        // The run's first shot grows the buffers that later shots reuse.
        const bool warm = before == Phase::Home || m_shots >= 1;
        if (before != Phase::Other && warm && m_streak >= SETTLING_FRAMES && CurrentPhase() == before) {
            Counted& c = m_counted[before];
            ++c.frames;
            c.allocations += n;
            if (n > 0 && c.firstFrame < 0)
                c.firstFrame = m_frame;
        }
        ++m_frame;
    }

    std::string Summary() const
    {
        std::ostringstream out;
        for (const auto& [phase, c] : m_counted)
            out << PhaseName(phase) << ": " << c.allocations << " allocations in " << c.frames << " steady frames"
                << (c.firstFrame >= 0 ? " (first at frame " + std::to_string(c.firstFrame) + ")" : "") << "; ";
        return out.str();
    }

    struct Counted {
        int frames = 0;
        long allocations = 0;
        int firstFrame = -1;
    };
    std::unique_ptr<eng::Platform> m_platform;
    std::unique_ptr<eng::GLInterfaceRenderer> m_ui;
    std::unique_ptr<eng::RenderSystem> m_render;
    std::map<Phase, Counted> m_counted;
    Phase m_last = Phase::Other;
    int m_streak = 0;
    int m_frame = 0;
    int m_stage = 0;
    int m_sweepFrames = 0;
    int m_shots = 0;
};

TEST_P(SteadyFrameAllocationTest, HomeAimAndKickFramesDoNotAllocate)
{
    UserData::SetCurrLevel(1); // level 2: a few bottles after the home view
    eng::SceneManager::LoadScene(eng::Settings::GetString("game.start_scene", "FirstScene"));
    for (int i = 0; i < 300; ++i)
        CountedFrame(false); // nobody taps: the home view idles
    ASSERT_TRUE(Manager()) << Errors();
    for (int i = 0; i < 2400 && Manager() && !Manager()->IsFinished(); ++i)
        CountedFrame(true);
    ASSERT_GE(m_shots, 2) << "the level ended before two kicks; " << Summary();
    for (Phase p : {Phase::Home, Phase::Aiming, Phase::Kick}) {
        SCOPED_TRACE(PhaseName(p));
        EXPECT_GT(m_counted[p].frames, 0) << "no steady frame of the phase was seen";
        EXPECT_EQ(m_counted[p].allocations, 0) << Summary();
    }
    EXPECT_TRUE(Errors().empty()) << Errors();
}

INSTANTIATE_TEST_SUITE_P(HeadlessAndRendered, SteadyFrameAllocationTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Rendered" : "Headless"; });

} // namespace
