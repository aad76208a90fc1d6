// CombineEffect: gathering, play/follow/stop/recycle as a unit, tint, and the game's
// effect templates.
#include "motion/CombineEffect.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Exercises CombineEffect first on small particle trees built in code and then on the effect
// assets, checking that a whole tree is gathered, played, moved, tinted, stopped and reset as one.
// The fixture resets the engine, fixes the random seed and collects log lines, MakeEffect builds
// and validates a two-system tree, and Run steps whole frames so that the effect's per-frame work
// happens. Much depends on frame boundaries: some results are visible as soon as a call returns,
// others after the next frame. The asset tests build on the same fixture and point the resource
// loader at the project's assets while they run.
constexpr float FRAME = 1.0f / 60.0f;
// Size of the one burst a test system emits, so a count of exactly 8 means that one burst went
// off, none of it has died and nothing remains from an earlier play.
constexpr int SPARKS = 8;

class CombineEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Engine state and the random generator are global; resetting one and seeding the other
        // keeps a test independent of those run before it.
        Engine::ResetAll();
        Random::InitState(77);
        // The sink holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info)
                m_problems.emplace_back(line);
        });
    }
    void TearDown() override
    {
        // Detached before the reset, so that anything logged while objects are torn down does not
        // reach m_problems.
        Log::SetSink(nullptr);
        Engine::ResetAll();
    }

    // Makes a system that emits one burst at time 0 and nothing after it. Emission runs for 0.2 s
    // and particles live 0.5 s, so unless configure changes this, it is finished about half a
    // second after it starts. configure runs last and can override each of the defaults.
    static ParticleSystem* AddSystem(const std::string& name, Transform* parent,
                                     const std::function<void(ParticleSystem&)>& configure = {})
    {
        GameObject* go = GameObject::Create(name, parent);
        // Inactive while it is set up, so the system is enabled with its final settings and not
        // with the defaults of the component.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->m_main.m_playOnAwake = false;
        ps->m_main.m_looping = false;
        ps->m_main.m_duration = 0.2f;
        ps->m_main.m_startLifetime = {0.5f, 0.5f};
        // Particle positions are then world positions, which the restart test compares directly
        // with the place given to Play.
        ps->m_main.m_simulationSpace = ParticleSimulationSpace::World;
        ps->m_emission.m_rateOverTime = 0.0f;
        ps->m_emission.m_bursts = {ParticleBurst{0.0f, SPARKS}};
        ps->m_main.m_startSpeed = {1.0f, 1.0f};
        ps->m_shape.m_enabled = false; // born on the emitter
        if (configure)
            configure(*ps);
        go->SetActive(true);
        return ps;
    }

    // "Fx" with a burst of sparks and, below it, an inactive trail; validated the way the
    // loader validates a file.
    CombineEffect* MakeEffect()
    {
        GameObject* root = GameObject::Create("Fx");
        auto* fx = root->AddComponent<CombineEffect>();
        m_sparks = AddSystem("Sparks", &root->transform());
        // Without its burst the trail counts as a system but emits nothing, so the sparks alone
        // account for the particles.
        m_trail = AddSystem("Trail", &m_sparks->transform(), [](ParticleSystem& p) { p.m_emission.m_bursts.clear(); });
        m_trail->gameObject().SetActive(false);
        // Comes after both systems exist and the trail is switched off, so gathering has to reach
        // an inactive grandchild of the root.
        fx->OnValidate();
        return fx;
    }

    // Rounds to the nearest frame: 0.1 s becomes 6 frames and 0.25 s becomes 15. A plain cast
    // could lose a frame when the division lands just below a whole number.
    static void Run(float seconds) { Engine::RunFrames(static_cast<int>(std::lround(seconds / FRAME)), FRAME); }

    ParticleSystem* m_sparks = nullptr;
    ParticleSystem* m_trail = nullptr;
    std::vector<std::string> m_problems;
};

// The first OnValidate fills the list with parents before children and clears m_validate; with
// that flag down a second call leaves the list alone, even though a new system has joined the
// tree.
TEST_F(CombineEffectTest, ValidationGathersTheWholeTreeOnce)
{
    CombineEffect* fx = MakeEffect();
    ASSERT_EQ(fx->m_particles.size(), 2u);
    EXPECT_EQ(fx->m_particles[0].Get(), m_sparks);
    EXPECT_EQ(fx->m_particles[1].Get(), m_trail); // inactive ones too
    EXPECT_FALSE(fx->m_validate);

    AddSystem("Late", &fx->transform());
    fx->OnValidate(); // the switch is spent
    EXPECT_EQ(fx->m_particles.size(), 2u);

    // An effect put together in code and never validated gathers when first played.
    GameObject* loose = GameObject::Create("Loose");
    auto* unvalidated = loose->AddComponent<CombineEffect>();
    EXPECT_FALSE(unvalidated->IsAnyParticlePlaying()); // nothing gathered yet
    AddSystem("Dust", &loose->transform());
    unvalidated->Play();
    EXPECT_EQ(unvalidated->m_particles.size(), 1u);
    EXPECT_TRUE(unvalidated->IsAnyParticlePlaying());
}

// With no system to keep it going, the effect counts as finished at its first per-frame check and
// switches its own object off. A playing time of -1 is the idle value.
TEST_F(CombineEffectTest, EmptyEffectHidesItselfOnItsFirstFrame)
{
    GameObject* go = GameObject::Create("Empty");
    auto* fx = go->AddComponent<CombineEffect>();
    fx->OnValidate();
    Run(FRAME);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FLOAT_EQ(fx->GetPlayingTime(), -1.0f);
}

TEST_F(CombineEffectTest, PlayPlacesFollowsAndTimes)
{
    CombineEffect* fx = MakeEffect();
    fx->gameObject().SetActive(false);
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({1, 2, 3});

    // With a follow object the first argument is an offset from it: {1, 2, 3} plus {0, 1, 0} gives
    // {1, 3, 3}. The placement happens inside the call, before a frame has run.
    fx->Play({0, 1, 0}, &target->transform());
    EXPECT_TRUE(fx->gameObject().activeSelf());
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_TRUE(m_sparks->isPlaying());
    EXPECT_TRUE(m_trail->isPlaying()); // inactive systems are made ready too
    EXPECT_FLOAT_EQ(fx->GetPlayingTime(), 0.0f);
    EXPECT_EQ(fx->transform().position(), glm::vec3(1, 3, 3));

    target->transform().SetPosition({5, 0, 0});
    Run(FRAME);
    EXPECT_EQ(fx->transform().position(), glm::vec3(5, 1, 0));
    EXPECT_FLOAT_EQ(fx->GetPlayingTime(), FRAME);

    // Playing again changes nothing, not even the place.
    fx->Play({9, 9, 9}, nullptr);
    EXPECT_EQ(fx->transform().position(), glm::vec3(5, 1, 0));
    EXPECT_EQ(fx->m_followObj.Get(), &target->transform());
    EXPECT_EQ(fx->m_offsetPos, glm::vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(fx->GetPlayingTime(), FRAME);

    // A destroyed follow object leaves the effect where it was.
    DestroyImmediate(target);
    Run(FRAME);
    EXPECT_EQ(fx->transform().position(), glm::vec3(5, 1, 0));
    // The clock kept running without the target, one frame with it and one after it was destroyed.
    EXPECT_NEAR(fx->GetPlayingTime(), 2 * FRAME, 1e-6f);
}

// Play without arguments drops a follow object and an offset left in the fields, so values from an
// earlier use cannot pull the effect away.
TEST_F(CombineEffectTest, PlayWithoutArgumentsStaysWhereItStands)
{
    CombineEffect* fx = MakeEffect();
    GameObject* target = GameObject::Create("Target");
    fx->m_followObj = &target->transform();
    fx->m_offsetPos = {1, 1, 1};
    fx->transform().SetPosition({2, 0, 4});
    fx->Play();
    EXPECT_FALSE(fx->m_followObj);
    EXPECT_EQ(fx->m_offsetPos, glm::vec3(0.0f));
    // Moved only after the start, so that a surviving link would show on the next frame.
    target->transform().SetPosition({7, 7, 7});
    Run(FRAME);
    EXPECT_EQ(fx->transform().position(), glm::vec3(2, 0, 4));
}

// Stop(false) asks whether the effect itself is playing, not whether its systems are; Stop(true)
// skips that question and clears the systems anyway.
TEST_F(CombineEffectTest, StopActsOnlyWhenPlayingUnlessReset)
{
    CombineEffect* fx = MakeEffect();
    // Shown and running without Play (the way a designer switches an effect on).
    m_sparks->Play();
    Run(FRAME);
    ASSERT_EQ(m_sparks->particleCount(), SPARKS);
    ASSERT_FALSE(fx->IsPlaying());

    fx->Stop(false);
    EXPECT_EQ(m_sparks->particleCount(), SPARKS);
    EXPECT_TRUE(m_sparks->isPlaying());

    fx->Stop(true);
    EXPECT_EQ(m_sparks->particleCount(), 0);
    EXPECT_TRUE(m_sparks->isStopped());

    // A playing effect: cleared and stopped at once, hidden by the next frame's check.
    fx->Play();
    Run(FRAME);
    fx->Stop(false);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_EQ(m_sparks->particleCount(), 0);
    EXPECT_TRUE(fx->gameObject().activeSelf());
    Run(FRAME);
    EXPECT_FALSE(fx->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(fx->GetPlayingTime(), -1.0f);
}

TEST_F(CombineEffectTest, FinishedEffectHidesItselfOnTheNextFrame)
{
    CombineEffect* fx = MakeEffect();
    GameObject* target = GameObject::Create("Target");
    fx->Play({0, 0, 0}, &target->transform());
    int frames = 0;
    // The limit of 120 frames, two seconds, turns a system that does not die into a failed
    // assertion instead of an endless loop.
    while (fx->IsAnyParticlePlaying() && frames < 120) {
        Run(FRAME);
        ++frames;
    }
    ASSERT_LT(frames, 120);
    EXPECT_GE(frames, static_cast<int>(0.5f / FRAME)); // the sparks lived their half second
    EXPECT_TRUE(fx->gameObject().activeSelf());        // the last particle died during this frame
    EXPECT_TRUE(fx->IsPlaying());

    // Within a frame the effect checks its systems before their particles are stepped, so the
    // death of the last spark is noticed one frame later. Hiding, dropping the follow object and
    // resetting the time all happen in that check.
    Run(FRAME);
    EXPECT_FALSE(fx->gameObject().activeSelf());
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_FALSE(fx->m_followObj);
    EXPECT_FLOAT_EQ(fx->GetPlayingTime(), -1.0f);
}

// Stop ends the playing state at once, so the Play right after it is a real start and is not
// ignored the way a second Play on a running effect is.
TEST_F(CombineEffectTest, StopThenPlayRestartsAtTheNewPlace)
{
    CombineEffect* fx = MakeEffect();
    fx->Play({0, 0, 0}, nullptr);
    Run(0.1f);
    ASSERT_EQ(m_sparks->particleCount(), SPARKS);

    fx->Stop(false);
    fx->Play({3, 0, 0}, nullptr);
    EXPECT_EQ(fx->transform().position(), glm::vec3(3, 0, 0));
    // At speed 1 a spark moves about 0.017 in one frame, well inside the 0.05 tolerance around x =
    // 3; a spark left from the first play would still be near x = 0.
    Run(FRAME);
    std::vector<Particle> live;
    m_sparks->GetParticles(live);
    ASSERT_EQ(live.size(), static_cast<size_t>(SPARKS)); // a fresh burst, nothing left over
    for (const Particle& p : live)
        EXPECT_NEAR(p.m_position.x, 3.0f, 0.05f);
}

// ResetMe hides the object and clears the time within the call, without waiting for a frame. It
// has to rewind the systems as well: one resumed at 0.1 s would be past its burst at time 0 and
// emit nothing.
TEST_F(CombineEffectTest, ResetMidPlayLetsTheNextPlayBurstAgain)
{
    CombineEffect* fx = MakeEffect();
    fx->Play();
    Run(0.1f); // the burst has gone off
    fx->ResetMe();
    EXPECT_FALSE(fx->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(fx->GetPlayingTime(), -1.0f);
    EXPECT_FALSE(fx->IsAnyParticlePlaying());

    fx->Play();
    Run(FRAME);
    EXPECT_EQ(m_sparks->particleCount(), SPARKS);
}

TEST_F(CombineEffectTest, TintMultipliesTheAuthoredColoursWithoutCompounding)
{
    CombineEffect* fx = MakeEffect();
    // Changed after MakeEffect has validated, so the base colours for tinting have to be read
    // later than that, when the effect is played.
    m_sparks->m_main.m_startColor = {glm::vec4(1.0f, 0.5f, 1.0f, 0.8f), glm::vec4(0.5f), true};
    const glm::vec4 water(0.5f, 0.8f, 1.0f, 1.0f);
    fx->m_tint = water;
    fx->Play();
    EXPECT_EQ(m_sparks->m_main.m_startColor.m_min, glm::vec4(0.5f, 0.4f, 1.0f, 0.8f));
    // The product is taken per component, for both ends of the colour range: 0.5 times (0.5, 0.8,
    // 1, 1) is (0.25, 0.4, 0.5, 0.5).
    EXPECT_EQ(m_sparks->m_main.m_startColor.m_max, glm::vec4(0.25f, 0.4f, 0.5f, 0.5f));

    fx->Stop();
    fx->Play(); // a replay does not tint twice
    // Tinting always starts from the remembered authored colours. If it started from the current
    // ones, red would drop to 0.25 on the replay and to 0.125 here; it is also why a white tint
    // brings the authored colours back.
    fx->SetTint(water);
    EXPECT_EQ(m_sparks->m_main.m_startColor.m_min, glm::vec4(0.5f, 0.4f, 1.0f, 0.8f));
    fx->SetTint(glm::vec4(1.0f));
    EXPECT_EQ(m_sparks->m_main.m_startColor.m_min, glm::vec4(1.0f, 0.5f, 1.0f, 0.8f));
}

// ---- the game's effect templates ----

struct TemplateCase {
    const char* name;
    bool looping; // runs until stopped
};

// The flag picks the expectation after six seconds: false must have hidden itself by then, true
// must still be playing and needs a Stop.
const TemplateCase TEMPLATES[] = {
    {"HitSpark", false},   {"WaterSplashSmall", false}, {"WaterSplashBig", false},
    {"DiamondBurst", false}, {"DiamondEndGame", false}, {"HitDust", false},
    {"WinConfetti", true}, {"LoseEffect", false},       {"FeverAura", true},
};

class EffectTemplateTest : public CombineEffectTest {
protected:
    void SetUp() override
    {
        CombineEffectTest::SetUp();
        // Kept so that TearDown can put the directory back for tests that run later in the same
        // process.
        m_oldAssets = Resources::AssetDir();
        Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the templates go while the engine still holds this test's
        // state, then the directory is restored, and the base class resets the engine last.
        UnloadAllTemplates();
        Resources::SetAssetDir(m_oldAssets);
        CombineEffectTest::TearDown();
    }
    // Gives the CombineEffect on the root of a new instance, or null if the template does not
    // load, cannot be instantiated or has no such component there. The instance belongs to the
    // caller; the template stays loaded until TearDown.
    CombineEffect* Spawn(const std::string& name)
    {
        GameObject* tpl = LoadTemplate("Effects/" + name);
        if (!tpl)
            return nullptr;
        GameObject* go = Instantiate(*tpl);
        return go ? go->GetComponent<CombineEffect>() : nullptr;
    }
    std::string m_oldAssets;
};

TEST_F(EffectTemplateTest, EveryEffectLoadsPlaysAndRecycles)
{
    for (const TemplateCase& c : TEMPLATES) {
        SCOPED_TRACE(c.name);
        m_problems.clear();
        CombineEffect* fx = Spawn(c.name);
        ASSERT_TRUE(fx) << (m_problems.empty() ? "no CombineEffect at the root" : m_problems.back());
        EXPECT_TRUE(m_problems.empty()) << m_problems.front();
        // Looked up apart from the effect's own list, so a system that gathering missed shows up
        // as a difference in size.
        const auto systems = fx->gameObject().GetComponentsInChildren<ParticleSystem>(true);
        ASSERT_FALSE(systems.empty());
        EXPECT_EQ(fx->m_particles.size(), systems.size());

        Run(FRAME); // idle effects hide themselves at once
        EXPECT_FALSE(fx->gameObject().activeSelf());

        fx->Play({0, 1, 0}, nullptr);
        Run(0.25f);
        int live = 0;
        for (const ParticleSystem* ps : systems)
            live += ps->particleCount();
        EXPECT_GT(live, 0);

        // About 6.25 s after Play in total, long enough for each one-shot effect to finish and
        // hide.
        Run(6.0f);
        if (c.looping) {
            EXPECT_TRUE(fx->IsAnyParticlePlaying());
            fx->Stop();
            Run(FRAME);
        }
        EXPECT_FALSE(fx->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(fx->GetPlayingTime(), -1.0f);
        // Each instance is removed before the next template is spawned; the pointers in systems
        // are invalid from here on.
        DestroyImmediate(&fx->gameObject());
    }
}

// The level turns live diamond particles into flying diamonds at a set moment (0.75 s in
// play, 0.35 s at the end of a level), reading their positions as world positions.
TEST_F(EffectTemplateTest, DiamondParticlesAreAliveInTheWorldWhenCollected)
{
    struct DiamondCase {
        const char* name;
        int cap;
        float collectAt;
    };
    for (const DiamondCase& c : {DiamondCase{"DiamondBurst", 10, 0.75f}, DiamondCase{"DiamondBurst", 5, 0.75f},
                                 DiamondCase{"DiamondEndGame", 60, 0.35f}, DiamondCase{"DiamondEndGame", 30, 0.35f}}) {
        SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.cap));
        CombineEffect* fx = Spawn(c.name);
        ASSERT_TRUE(fx);
        auto* diamonds = fx->GetComponent<ParticleSystem>();
        ASSERT_TRUE(diamonds) << "the diamonds sit on the root";
        EXPECT_EQ(diamonds->m_main.m_simulationSpace, ParticleSimulationSpace::World);
        // Set before Play so that emission is held to this cap. The later count must equal it
        // exactly, which means the cap has been filled by the collecting moment and no diamond has
        // died yet.
        diamonds->m_main.m_maxParticles = c.cap;
        fx->Play({0, 2, 0}, nullptr);
        // Waits on the effect's own clock, the one compared with the collecting time: 0.75 s is
        // about 45 frames.
        for (int frames = 0; fx->GetPlayingTime() < c.collectAt && frames < 120; ++frames)
            Run(FRAME);
        ASSERT_GE(fx->GetPlayingTime(), c.collectAt);
        EXPECT_EQ(diamonds->particleCount(), c.cap);
        for (const Particle& p : diamonds->particles())
            EXPECT_LT(glm::length(p.m_position - glm::vec3(0, 2, 0)), 3.0f);
        DestroyImmediate(&fx->gameObject());
    }
}

} // namespace
