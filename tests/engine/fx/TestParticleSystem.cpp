// ParticleSystem: emission, caps, states, children, live particle access, shapes,
// spaces, over-lifetime modules, determinism and authoring in templates.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace eng;

namespace {

// The time step shared by Run and the direct Advance calls. The counts expected below come from
// whole steps of this size, so changing it shifts many of them.
constexpr float FRAME = 1.0f / 60.0f;

// Engine, random and log state are global, so the fixture resets the engine on both sides of a
// test and captures log lines for tests that check them.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetAll();
        // Automatic particle seeds are drawn from this generator, so a fixed state makes systems
        // that don't set their own seed repeat from run to run.
        Random::InitState(1234);
        // Only errors go to m_errors; a line of any other level lands in m_warnings. The lambda
        // holds this, so it must not stay installed after the fixture is gone.
        Log::SetSink([this](LogLevel level, std::string_view line) {
            (level == LogLevel::Error ? m_errors : m_warnings).emplace_back(line);
        });
    }
    void TearDown() override
    {
        // Removed before the reset, so nothing logged from here on reaches a sink that points into
        // this fixture.
        Log::SetSink(nullptr);
        Engine::ResetAll();
    }

    // A system that stays stopped until asked, configured before it goes live.
    ParticleSystem* Make(const std::string& name, const std::function<void(ParticleSystem&)>& configure = {},
                         Transform* parent = nullptr)
    {
        GameObject* go = GameObject::Create(name, parent);
        // Activation is what starts a play-on-awake system, so the object stays inactive while the
        // component is added and configured.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->m_main.m_playOnAwake = false;
        // Ten seconds outlasts the time simulated in these tests, so particles die only where a
        // test shortens their life.
        ps->m_main.m_startLifetime = {10, 10};
        // With no steady emission, a system emits only what its test asks for.
        ps->m_emission.m_rateOverTime = 0;
        // Runs after the defaults so that it can override them. The check is needed because
        // calling an empty std::function throws.
        if (configure)
            configure(*ps);
        go->SetActive(true);
        return ps;
    }
    // Rounds to the nearest whole frame, so a quotient just under an integer doesn't lose one. For
    // example 0.49 s is 29.4 frames and runs 29, and 0.36 s is 21.6 and runs 22.
    static void Run(float seconds) { Engine::RunFrames(static_cast<int>(std::lround(seconds / FRAME)), FRAME); }

    std::vector<std::string> m_errors;
    std::vector<std::string> m_warnings;
};

// The cap has to hold on each way in: a burst, Emit, SetParticles, and a cap lowered below the
// live count.
TEST_F(ParticleTest, MaxParticlesCapsBurstsEmitAndWrites)
{
    ParticleSystem* ps = Make("Diamonds", [](ParticleSystem& p) {
        p.m_main.m_maxParticles = 10;
        p.m_emission.m_bursts = {ParticleBurst{0.0f, 50}};
    });
    ps->Play();
    Run(FRAME);
    EXPECT_EQ(ps->particleCount(), 10);
    // The system is already full, so this adds nothing.
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 10);

    ps->m_main.m_maxParticles = 4; // lowered while particles live: trimmed on the next step
    Run(FRAME);
    EXPECT_EQ(ps->particleCount(), 4);
    std::vector<Particle> many(20);
    // Checked with no step in between: SetParticles cuts the 20 down to 4 itself rather than
    // leaving it to the next step.
    ps->SetParticles(many);
    EXPECT_EQ(ps->particleCount(), 4);

    // A negative cap acts as zero: Emit adds nothing and the four live particles are gone after
    // the step.
    ps->m_main.m_maxParticles = -3; // nonsense counts as none
    ps->Emit(3);
    Run(FRAME);
    EXPECT_EQ(ps->particleCount(), 0);
}

// The Run calls add up to exact frame totals, 29, 32, 38, 60 and 99, each placed between the
// moments when a burst is due.
TEST_F(ParticleTest, RateOverTimeEmitsEvenlyAndBurstsFireOncePerCycle)
{
    ParticleSystem* rate = Make("Dust", [](ParticleSystem& p) { p.m_emission.m_rateOverTime = 10; });
    ParticleSystem* bursts = Make("Sparks", [](ParticleSystem& p) {
        p.m_main.m_duration = 1.0f;
        // In order: time 0.5 s, 3 particles, 2 cycles, 0.1 s between cycles, probability 1. One
        // loop therefore yields 3 at 0.5 s and 3 at 0.6 s.
        p.m_emission.m_bursts = {ParticleBurst{0.5f, 3, 2, 0.1f, 1.0f}};
    });
    rate->Play();
    bursts->Play();
    // 29 frames are 0.483 s, which at 10 per second makes 4.83 particles. Only the 4 whole ones
    // exist yet.
    Run(0.49f);
    EXPECT_EQ(rate->particleCount(), 4); // 10 per second, 0.49 s
    EXPECT_EQ(bursts->particleCount(), 0);
    // Frame 32 is 0.533 s, after the first burst and before the second.
    Run(0.05f);
    EXPECT_EQ(bursts->particleCount(), 3); // the first of two cycles at 0.5 s
    // Frame 38 is 0.633 s, just past the second burst at 0.6 s.
    Run(0.1f);
    EXPECT_EQ(bursts->particleCount(), 6); // the second, 0.1 s later
    // Frame 60 is exactly 1 s: ten particles from the steady rate, while the burst system has
    // finished one loop without firing more.
    Run(0.36f);
    EXPECT_EQ(rate->particleCount(), 10);
    EXPECT_EQ(bursts->particleCount(), 6);
    Run(0.65f); // looping: the next cycle fires the bursts again
    EXPECT_EQ(bursts->particleCount(), 12);
    // time() is the position within the current loop, not the total of 1.65 s played.
    EXPECT_NEAR(bursts->time(), 0.65f, 1e-3f);

    // The short duration makes the system loop about ten times in the second, so the zero
    // probability is put to the test repeatedly rather than once.
    ParticleSystem* chance = Make("Chance", [](ParticleSystem& p) {
        p.m_main.m_duration = 0.1f;
        p.m_emission.m_bursts = {ParticleBurst{0.0f, 1, 1, 0.01f, 0.0f}};
    });
    chance->Play();
    Run(1.0f);
    EXPECT_EQ(chance->particleCount(), 0); // probability 0 never fires
}

TEST_F(ParticleTest, StopLetsParticlesFlyOnWhileClearRemovesThem)
{
    ParticleSystem* ps = Make("Splash", [](ParticleSystem& p) {
        p.m_main.m_startLifetime = {0.5f, 0.5f};
        p.m_main.m_startSpeed = {2, 2};
        p.m_emission.m_rateOverTime = 100;
    });
    ps->Play();
    Run(0.1f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
    const int count = ps->particleCount();
    // An ASSERT, because particles()[0] is read below and needs a live particle.
    ASSERT_GT(count, 5);

    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    EXPECT_TRUE(ps->IsAlive());
    // Copied by value, since the particle itself keeps moving.
    const glm::vec3 before = ps->particles()[0].m_position;
    Run(0.1f);
    EXPECT_EQ(ps->particleCount(), count); // no new ones, none expired yet
    // At speed 2 a particle covers 0.2 units in 0.1 s, twice the threshold.
    EXPECT_GT(glm::length(ps->particles()[0].m_position - before), 0.1f); // still moving
    // 0.6 s have now passed since the stop, longer than the 0.5 s lifetime, so even the youngest
    // particle has expired.
    Run(0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    Run(0.1f);
    ps->Clear(); // clearing does not stop
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    Run(0.1f);
    EXPECT_GT(ps->particleCount(), 0);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

// Emission ends at 0.2 s but the particles live 0.5 s. In between the system still counts as
// playing, though no longer as emitting.
TEST_F(ParticleTest, NonLoopingSystemPlaysUntilItsLastParticleDies)
{
    ParticleSystem* ps = Make("Confetti", [](ParticleSystem& p) {
        p.m_main.m_looping = false;
        p.m_main.m_duration = 0.2f;
        p.m_main.m_startLifetime = {0.5f, 0.5f};
        p.m_emission.m_bursts = {ParticleBurst{0.0f, 8}};
    });
    ps->Play();
    Run(0.3f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting()); // past its duration
    EXPECT_EQ(ps->particleCount(), 8);
    // Frame 33 is 0.55 s, past the particles' lifetime. The system then moves to stopped without a
    // call to Stop.
    Run(0.25f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->IsAlive());
    ps->Play(); // a finished system plays again from the start
    Run(FRAME);
    EXPECT_EQ(ps->particleCount(), 8);
}

// Play, Stop, Pause, Clear and IsAlive reach the whole subtree by default; passing false limits a
// call to the system itself.
TEST_F(ParticleTest, ChildSystemsFollowTheirParent)
{
    ParticleSystem* parent = Make("Effect");
    ParticleSystem* child = Make("Glow", [](ParticleSystem& p) { p.m_emission.m_rateOverTime = 60; }, &parent->transform());
    ParticleSystem* grandchild = Make("Ring", {}, &child->transform());
    ParticleSystem* hidden = Make("Hidden", {}, &parent->transform());
    // Make activates the object it builds, so it has to be hidden again here.
    hidden->gameObject().SetActive(false);

    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandchild->isPlaying());
    EXPECT_TRUE(hidden->isPlaying()); // ready for when it is shown
    Run(0.1f);
    // The parent has no emission of its own, so whatever keeps the effect alive below comes from
    // the child.
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_GT(child->particleCount(), 0);

    parent->Stop();
    EXPECT_TRUE(child->isStopped());
    EXPECT_TRUE(grandchild->isStopped());
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive()); // the child's particles still live

    parent->Clear();
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(parent->IsAlive());
    hidden->Emit(3); // an inactive child's frozen particles do not keep the effect alive
    EXPECT_FALSE(parent->IsAlive());

    // The earlier Stop reached the child, and Play(false) does not wake it.
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // Started on its own, so that Stop(false) on the parent has a playing child to leave alone.
    child->Play();
    parent->Stop(false);
    EXPECT_TRUE(child->isPlaying());
    // The parent is already stopped here, yet Pause still reaches the playing child, and the Play
    // that follows resumes it.
    parent->Pause();
    EXPECT_TRUE(child->isPaused());
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
}

TEST_F(ParticleTest, LiveParticlesCanBeReadAndWritten)
{
    // With no start speed, later movement can only come from the velocity written below.
    ParticleSystem* ps = Make("Diamonds", [](ParticleSystem& p) { p.m_main.m_startSpeed = {0, 0}; });
    // The system was never played: Emit works on a stopped one, and the particles are still
    // simulated by Run.
    ps->Emit(3);
    Particle buffer[8];
    ASSERT_EQ(ps->GetParticles(buffer, 8), 3);
    // The size passed in limits the copy. Entry 2 of the buffer keeps its value from the first
    // call and is edited below.
    EXPECT_EQ(ps->GetParticles(buffer, 2), 2);
    EXPECT_FLOAT_EQ(buffer[0].m_startLifetime, 10.0f);

    buffer[0].m_position = {1, 2, 3};
    buffer[0].m_velocity = {0, 6, 0};
    buffer[0].m_startColor = {0, 0, 1, 1}; // opaque blue
    buffer[1].m_remainingLifetime = 0.0f;  // dies on the next step
    buffer[2].m_startSize = 3.0f;
    ps->SetParticles(buffer, 3);
    EXPECT_EQ(ps->particles()[0].m_color, glm::vec4(0, 0, 1, 1)); // current values follow at once

    Run(0.5f);
    std::vector<Particle> live;
    ASSERT_EQ(ps->GetParticles(live), 2);
    // Looked up by its colour rather than by index, so the test doesn't depend on list order after
    // a particle has died.
    const auto moved = std::find_if(live.begin(), live.end(), [](const Particle& p) { return p.m_startColor.b == 1.0f && p.m_startColor.r == 0.0f; });
    ASSERT_NE(moved, live.end());
    EXPECT_NEAR(moved->m_position.y, 5.0f, 1e-3f); // 2 + 6 m/s for 0.5 s
    EXPECT_NEAR(moved->m_remainingLifetime, 9.5f, 1e-3f);
    // Only m_startSize was written, so this shows that m_size is derived from it.
    EXPECT_TRUE(std::any_of(live.begin(), live.end(), [](const Particle& p) { return p.m_size == 3.0f; }));
}

// The setup mixes ranges, a shape, gravity and a burst so that many random draws feed the result.
// Seeds 77 and 77 must match, while 78 must differ.
TEST_F(ParticleTest, SameSeedSameParticles)
{
    auto configure = [](ParticleSystem& p) {
        p.m_main.m_useAutoRandomSeed = false;
        p.m_main.m_randomSeed = 77;
        p.m_main.m_startSpeed = {1, 5};
        p.m_main.m_startLifetime = {0.5f, 2};
        p.m_main.m_startSize = {0.1f, 0.3f};
        p.m_main.m_gravityModifier = 0.5f;
        p.m_shape.m_shapeType = ParticleShapeType::Sphere;
        p.m_emission.m_rateOverTime = 40;
        p.m_emission.m_bursts = {ParticleBurst{0.2f, 25}};
    };
    ParticleSystem* a = Make("A", configure);
    ParticleSystem* b = Make("B", configure);
    ParticleSystem* c = Make("C", [&](ParticleSystem& p) { configure(p); p.m_main.m_randomSeed = 78; });
    a->Play();
    b->Play();
    c->Play();
    Run(1.0f);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    // Mixes the raw bits of each float in list order, so equal hashes call for bit-identical
    // values and the same particle order, not merely close numbers.
    auto hash = [](const ParticleSystem& ps) {
        uint64_t h = 1469598103934665603ull;
        for (const Particle& p : ps.particles())
            for (float v : {p.m_position.x, p.m_position.y, p.m_position.z, p.m_velocity.y, p.m_startSize, p.m_remainingLifetime}) {
                uint32_t bits;
                // memcpy reads the float's bits without breaking the aliasing rules.
                std::memcpy(&bits, &v, sizeof bits);
                h = (h ^ bits) * 1099511628211ull;
            }
        return h;
    };
    EXPECT_EQ(hash(*a), hash(*b));
    EXPECT_NE(hash(*a), hash(*c));

    // Auto seeds come from eng::Random, so a seeded run repeats exactly too.
    auto runAuto = [&](const char* name) {
        // Reset before the system is made, so both runs draw their automatic seed from the same
        // generator state.
        Random::InitState(99);
        // The override has to follow configure, which turns automatic seeding off.
        ParticleSystem* p = Make(name, [&](ParticleSystem& s) { configure(s); s.m_main.m_useAutoRandomSeed = true; });
        p->Play();
        // Steps this system directly, so the other systems in the scene are not advanced along
        // with it.
        for (int i = 0; i < 30; ++i)
            p->Advance(FRAME);
        return hash(*p);
    };
    EXPECT_EQ(runAuto("Auto1"), runAuto("Auto2"));
}

// One row of the shape table: a predicate over birth position and direction, plus a label that
// serves as both trace text and object name.
struct ShapeCase {
    ParticleShapeType type;
    std::function<bool(const glm::vec3& pos, const glm::vec3& dir)> inside;
    const char* what;
};

TEST_F(ParticleTest, ShapesEmitInsideTheirVolumeAlongTheirDirections)
{
    // A direction within 30 degrees of the z axis has a z component of at least cos 30, about
    // 0.866.
    const float cos30 = std::cos(30.0f * DEG2RAD);
    // The bounds match the setup below: radius 2 for the round shapes, and half of the {2, 4, 6}
    // box, so 1, 2 and 3. Cone and circle particles are born on the flat disc at z = 0. The small
    // tolerances absorb float rounding.
    const ShapeCase cases[] = {
        {ParticleShapeType::Sphere, [](auto& p, auto& d) { return glm::length(p) <= 2.0001f && glm::dot(glm::normalize(p), d) > 0.999f; }, "sphere"},
        {ParticleShapeType::Hemisphere, [](auto& p, auto& d) { return glm::length(p) <= 2.0001f && p.z >= 0 && d.z >= 0; }, "hemisphere"},
        {ParticleShapeType::Cone, [&](auto& p, auto& d) { return std::fabs(p.z) < 1e-5f && glm::length(p) <= 2.0001f && d.z >= cos30 - 1e-4f; }, "cone"},
        {ParticleShapeType::Box, [](auto& p, auto& d) { return std::fabs(p.x) <= 1 && std::fabs(p.y) <= 2 && std::fabs(p.z) <= 3 && d == glm::vec3(0, 0, 1); }, "box"},
        {ParticleShapeType::Circle, [](auto& p, auto& d) { return std::fabs(p.z) < 1e-5f && glm::length(p) <= 2.0001f && std::fabs(d.z) < 1e-5f; }, "circle"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Make(c.what, [&](ParticleSystem& p) {
            // At unit speed the velocity is also the direction, so it can be handed to the
            // predicate as it is.
            p.m_main.m_startSpeed = {1, 1};
            p.m_shape.m_shapeType = c.type;
            p.m_shape.m_radius = 2.0f;
            p.m_shape.m_angle = 30.0f;
            p.m_shape.m_boxSize = {2, 4, 6};
        });
        // Particles are read with no step after Emit, so these are birth positions.
        ps->Emit(300);
        float farthest = 0.0f;
        for (const Particle& p : ps->particles()) {
            // An ASSERT ends the test at the first stray particle instead of reporting up to 300
            // of them.
            ASSERT_TRUE(c.inside(p.m_position, p.m_velocity)) << p.m_position.x << " " << p.m_position.y << " " << p.m_position.z;
            EXPECT_NEAR(glm::length(p.m_velocity), 1.0f, 1e-4f);
            farthest = std::max(farthest, glm::length(p.m_position));
        }
        EXPECT_GT(farthest, 1.5f); // the whole volume is used, not just the centre
    }

    // Surface only, and a shape turned to point up.
    ParticleSystem* up = Make("Up", [](ParticleSystem& p) {
        p.m_main.m_startSpeed = {1, 1};
        p.m_shape.m_shapeType = ParticleShapeType::Hemisphere;
        // Zero thickness places births on the surface alone, so the distance from the centre
        // equals the radius, 1 here, for each particle.
        p.m_shape.m_radiusThickness = 0.0f;
        // Turning -90 degrees about x carries +z to +y, so the hemisphere opens upward and no
        // velocity should point down.
        p.m_shape.m_rotation = {-90, 0, 0};
    });
    up->Emit(100);
    for (const Particle& p : up->particles()) {
        EXPECT_NEAR(glm::length(p.m_position), 1.0f, 1e-4f);
        EXPECT_GE(p.m_velocity.y, -1e-5f);
    }
}

TEST_F(ParticleTest, SimulationSpaceAndGravity)
{
    // Without speed or shape, a particle's position depends only on the emitter and the simulation
    // space.
    auto still = [](ParticleSystem& p) {
        p.m_main.m_startSpeed = {0, 0};
        p.m_shape.m_enabled = false; // born exactly at the emitter
    };
    ParticleSystem* world = Make("World", [&](ParticleSystem& p) { still(p); p.m_main.m_simulationSpace = ParticleSimulationSpace::World; });
    ParticleSystem* local = Make("Local", still);
    world->transform().SetPosition({5, 0, 0});
    local->transform().SetPosition({5, 0, 0});
    world->Emit(1);
    local->Emit(1);
    EXPECT_EQ(world->particles()[0].m_position, glm::vec3(5, 0, 0)); // born at the emitter, in world space
    EXPECT_EQ(local->particles()[0].m_position, glm::vec3(0, 0, 0)); // in the emitter's frame
    world->transform().SetPosition({-5, 0, 0});
    local->transform().SetPosition({-5, 0, 0});
    Run(0.1f);
    EXPECT_EQ(world->particles()[0].m_position, glm::vec3(5, 0, 0)); // left behind
    // The stored local position is still the origin. The emitter's move shows up only through the
    // matrix.
    const glm::vec3 shown = glm::vec3(local->SimulationToWorld() * glm::vec4(local->particles()[0].m_position, 1));
    EXPECT_NEAR(shown.x, -5.0f, 1e-5f); // carried along

    ParticleSystem* falling = Make("Falling", [&](ParticleSystem& p) { still(p); p.m_main.m_gravityModifier = 2.0f; });
    // Turned 90 degrees about z, world-down is the emitter's local -x, so gravity has to be
    // converted into the local frame.
    falling->transform().SetEulerAngles({0, 0, 90}); // gravity stays world-down in a turned local frame
    falling->Emit(1);
    for (int i = 0; i < 60; ++i)
        falling->Advance(FRAME);
    // Local-space velocity is rotated back to world axes before it is compared. Twice 9.81 for one
    // second gives 19.62 downward.
    const glm::vec3 v = falling->transform().rotation() * falling->particles()[0].m_velocity;
    EXPECT_NEAR(v.y, -19.62f, 1e-2f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
}

TEST_F(ParticleTest, OverLifetimeCurvesAndDamping)
{
    ParticleSystem* ps = Make("Aura", [](ParticleSystem& p) {
        p.m_main.m_startLifetime = {1, 1};
        p.m_main.m_startSize = {2, 2};
        p.m_main.m_startColor.m_min = {1, 0.5f, 0, 1};
        p.m_sizeOverLifetime = {true, {{0, 1}, {1, 0}}};
        p.m_colorOverLifetime = {true, {{0, {1, 1, 1, 1}}, {0.5f, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 0}}}};
        // Drag 1 with a limit of 0. The speed checked below is about 2.43, so a zero limit means
        // no cap rather than a halt.
        p.m_damping = {true, 1.0f, 0.0f};
        p.m_main.m_startSpeed = {4, 4};
    });
    ps->Emit(1);
    EXPECT_FLOAT_EQ(ps->particles()[0].m_size, 2.0f);
    // 30 frames are 0.5 s, half of the 1 s lifetime, so both curves are sampled at 0.5.
    for (int i = 0; i < 30; ++i)
        ps->Advance(FRAME);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.m_size, 1.0f, 1e-3f);         // half way down the size curve
    EXPECT_NEAR(p.m_color.a, 0.5f, 1e-3f);      // and the gradient
    EXPECT_NEAR(p.m_color.g, 0.5f, 1e-4f);      // which multiplies the start colour
    EXPECT_NEAR(glm::length(p.m_velocity), 4.0f * std::exp(-0.5f), 1e-3f); // drag over 0.5 s

    ParticleSystem* capped = Make("Capped", [](ParticleSystem& q) {
        q.m_main.m_startSpeed = {10, 10};
        // No drag and a limit of 3: a single step brings the speed from 10 down to 3.
        q.m_damping = {true, 0.0f, 3.0f};
    });
    capped->Emit(1);
    capped->Advance(FRAME);
    EXPECT_NEAR(glm::length(capped->particles()[0].m_velocity), 3.0f, 1e-4f);
}

TEST_F(ParticleTest, TimeScaleZeroFreezesAndStartDelayWaits)
{
    ParticleSystem* ps = Make("Dust", [](ParticleSystem& p) {
        p.m_emission.m_rateOverTime = 20;
        p.m_main.m_startDelay = {0.5f, 0.5f};
    });
    ParticleSystem* ui = Make("UiSparkle", [](ParticleSystem& p) {
        p.m_emission.m_rateOverTime = 20;
        p.m_main.m_useUnscaledTime = true;
    });
    ps->Play();
    ui->Play();
    // 27 frames are 0.45 s, still inside the 0.5 s start delay.
    Run(0.45f);
    EXPECT_EQ(ps->particleCount(), 0);
    Run(0.55f);
    EXPECT_NEAR(ps->particleCount(), 10, 1); // 0.5 s of emission after the delay

    Time::timeScale = 0.0f;
    const float remaining = ps->particles()[0].m_remainingLifetime;
    const int uiCount = ui->particleCount();
    const int count = ps->particleCount();
    // Frames still carry real time at scale zero: 30 frames at 20 per second give the unscaled
    // system 10 more particles.
    Run(0.5f);
    EXPECT_EQ(ps->particleCount(), count);
    EXPECT_FLOAT_EQ(ps->particles()[0].m_remainingLifetime, remaining);
    EXPECT_EQ(ui->particleCount(), uiCount + 10); // real time keeps going
    // The scale is static state, so it is put back. The checks above are EXPECTs, which let the
    // test run on to here even if one fails.
    Time::timeScale = 1.0f;
}

TEST_F(ParticleTest, EmitterMotionFeedsDistanceRateAndInheritedVelocity)
{
    ParticleSystem* trail = Make("Trail", [](ParticleSystem& p) {
        p.m_main.m_startSpeed = {0, 0};
        p.m_main.m_simulationSpace = ParticleSimulationSpace::World;
        p.m_shape.m_enabled = false;
        // Two particles per unit travelled, at 0.5 units a frame, make exactly one particle a
        // frame.
        p.m_emission.m_rateOverDistance = 2.0f;
        // The emitter moves at 30 units a second, and half of that gives the 15 checked below.
        p.m_inheritVelocity = {true, 0.5f};
    });
    trail->Play();
    // The emitter is moved before each Advance, so a step measures the distance from the previous
    // one.
    for (int i = 1; i <= 10; ++i) {
        trail->transform().SetPosition({0.5f * static_cast<float>(i), 0, 0}); // 30 units a second
        trail->Advance(FRAME);
    }
    EXPECT_EQ(trail->particleCount(), 9); // one a frame after the first, which has nothing to measure
    EXPECT_NEAR(trail->particles().back().m_velocity.x, 15.0f, 1e-3f); // half the emitter's speed
}

// Paused is a state of its own, neither playing nor stopped. Particle count, positions and system
// time all hold still in it.
TEST_F(ParticleTest, PauseFreezesUntilPlayResumes)
{
    ParticleSystem* ps = Make("Aura", [](ParticleSystem& p) {
        p.m_emission.m_rateOverTime = 30;
        p.m_main.m_startSpeed = {1, 1};
    });
    ps->Play();
    Run(0.5f);
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isStopped());
    const int count = ps->particleCount();
    const glm::vec3 where = ps->particles()[0].m_position;
    const float time = ps->time();
    Run(0.5f);
    EXPECT_EQ(ps->particleCount(), count);
    EXPECT_EQ(ps->particles()[0].m_position, where);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FLOAT_EQ(ps->time(), time); // resumed, not restarted
    Run(0.5f);
    EXPECT_GT(ps->particleCount(), count);
}

TEST_F(ParticleTest, PlayOnAwakeStartsWhenShown)
{
    // Built by hand because Make switches play-on-awake off, and the default is what matters here.
    GameObject* go = GameObject::Create("Burst");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isStopped());
    ps->m_emission.m_bursts = {ParticleBurst{0.0f, 5}};
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // A burst at time zero fires on the very first frame.
    Engine::RunFrames(1);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, FieldsAreAuthoredInTemplates)
{
    const auto dir = std::filesystem::temp_directory_path() / "vantrel-fx-template";
    std::filesystem::create_directories(dir / "Effects");
    // The asset directory is global, so the old one is kept and restored at the end.
    const std::string oldAssets = Resources::AssetDir();
    Resources::SetAssetDir(dir.string());
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded. Two details are deliberate: the burst of 20 exceeds the cap of 12,
    // and the size curve lists its keys in reverse time order.
    std::ofstream(dir / "Effects/Splash.json") << R"({ "name": "Splash", "components": [ { "type": "ParticleSystem",
        "m_main": { "m_duration": 1, "m_looping": false, "m_startLifetime": [0.4, 0.8], "m_maxParticles": 12,
                    "m_simulationSpace": 1, "m_playOnAwake": false,
                    "m_startColor": { "m_min": "#FFFFFF", "m_max": "#66CCFF", "m_random": true } },
        "m_emission": { "m_rateOverTime": 0, "m_bursts": [ { "m_time": 0, "m_count": 20 }, { "m_time": 0.5, "m_count": 4, "m_cycles": 2 } ] },
        "m_shape": { "m_shapeType": 2, "m_angle": 25, "m_radius": 0.2, "m_rotation": [-90, 0, 0] },
        "m_sizeOverLifetime": { "m_enabled": true, "m_curve": [ { "m_time": 1, "m_value": 0 }, { "m_time": 0, "m_value": 1 } ] } } ] })";
    // The key lacks its final s. An unknown field must make the load fail instead of being
    // ignored.
    std::ofstream(dir / "Effects/Typo.json") << R"({ "name": "Typo", "components": [ { "type": "ParticleSystem",
        "m_main": { "m_maxParticle": 3 } } ] })";

    GameObject* tpl = LoadTemplate("Effects/Splash");
    ASSERT_TRUE(tpl) << (m_errors.empty() ? "" : m_errors[0]);
    // The fields are read from an instance, so they must survive both the JSON load and the copy
    // from the template.
    auto* ps = Instantiate(*tpl)->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->m_main.m_looping);
    EXPECT_EQ(ps->m_main.m_startLifetime, glm::vec2(0.4f, 0.8f));
    EXPECT_EQ(ps->m_main.m_maxParticles, 12);
    EXPECT_EQ(ps->m_main.m_simulationSpace, ParticleSimulationSpace::World);
    EXPECT_TRUE(ps->m_main.m_startColor.m_random);
    ASSERT_EQ(ps->m_emission.m_bursts.size(), 2u);
    EXPECT_EQ(ps->m_emission.m_bursts[1].m_cycles, 2);
    EXPECT_EQ(ps->m_shape.m_shapeType, ParticleShapeType::Cone);
    EXPECT_EQ(ps->m_shape.m_rotation, glm::vec3(-90, 0, 0));
    EXPECT_FLOAT_EQ(ps->m_sizeOverLifetime.m_curve[0].m_time, 0.0f); // sorted when loaded, with a note
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_THAT(m_warnings[0], ::testing::HasSubstr("m_sizeOverLifetime.m_curve keys are not in time order"));
    EXPECT_TRUE(ps->isStopped());
    // The template turns play-on-awake off, so playback is started by hand. The burst of 20 is
    // then cut to the authored cap of 12.
    ps->Play();
    Engine::RunFrames(1);
    EXPECT_EQ(ps->particleCount(), 12);

    EXPECT_FALSE(LoadTemplate("Effects/Typo"));
    ASSERT_FALSE(m_errors.empty());
    // The error has to name the offending key, so that an author can find the typo.
    EXPECT_THAT(m_errors.back(), ::testing::HasSubstr("m_maxParticle"));
    Resources::SetAssetDir(oldAssets);
    std::filesystem::remove_all(dir);
}

} // namespace
