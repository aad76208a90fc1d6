/*
 * Runs a particle effect from its authored modules: it keeps the play state, ages and moves the
 * live particles, and adds new ones to one flat array. Advance is the step: it trims to the cap,
 * measures the emitter's motion, simulates, then emits, so a newborn is not aged in the step that
 * creates it. RunEmission cuts the step into pieces that stay within one cycle, EmitSegment turns
 * each piece into burst and rate counts, and EmitBatch builds the particles with SampleShape.
 * Their random values come from m_rng, which PlaySelf seeds, so the order of draws is part of the
 * result.
 */
#include "engine/fx/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/fx/FxSystem.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(ParticleSystem)

namespace {

// A positive floor for the cycle length: with a zero duration, a pass of RunEmission's loop would
// use up none of the step's time.
constexpr float MIN_DURATION = 0.05f;
constexpr int MAX_WRAPS_PER_STEP = 4; // a step longer than this many cycles drops the rest
const glm::vec3 GRAVITY(0.0f, -9.81f, 0.0f);

// Every particle system below t, depth first in child order.
template <class F> void ForEachBelow(const Transform& t, bool activeOnly, F&& f)
{
    // The system on t itself is not visited, so callers handle their own first. With activeOnly,
    // an inactive child is skipped together with its whole subtree.
    for (Transform* child : t.children()) {
        GameObject& go = child->gameObject();
        if (activeOnly && !go.activeInHierarchy())
            continue;
        if (auto* ps = go.GetComponent<ParticleSystem>())
            f(*ps);
        ForEachBelow(*child, activeOnly, f);
    }
}

// Radius fraction with uniform density in a shell: thickness 1 fills the volume,
// thickness 0 keeps to the surface.
float ShellFraction(float u, float thickness, int dims)
{
    // Inverts the share of area or volume inside a radius. With thickness 0.5 the inner radius is
    // 0.5, and u = 0.5 gives sqrt(0.25 + 0.75 * 0.5) = 0.79 in two dimensions, beyond the midpoint
    // 0.75 because outer rings hold more area.
    const float inner = 1.0f - std::clamp(thickness, 0.0f, 1.0f);
    if (dims == 3)
        return std::cbrt(inner * inner * inner + (1.0f - inner * inner * inner) * u);
    return std::sqrt(inner * inner + (1.0f - inner * inner) * u);
}

template <class K> bool Sorted(const std::vector<K>& keys)
{
    return std::is_sorted(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.m_time < b.m_time; });
}
template <class K> void SortKeys(std::vector<K>& keys)
{
    // Stable, so keys that share a time keep their authored order; Sorted accepts such ties as
    // already in order.
    std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.m_time < b.m_time; });
}

} // namespace

uint32_t ParticleSystem::Rng::Next()
{
    // Only this counter carries over between calls; the mixing below works on a copy. The step is
    // odd, so the counter visits all 2^64 states before repeating, whatever the seed, and unsigned
    // overflow simply wraps.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Keeps 24 bits, which a float holds exactly. The largest draw is 16777215 / 16777215, so 1 itself
// can come up.
float ParticleSystem::Rng::Value() { return static_cast<float>(Next() >> 8) / 16777215.0f; }

void ParticleSystem::Reflect(Fields& f)
{
    f.Field("m_main", m_main);
    f.Field("m_emission", m_emission);
    f.Field("m_shape", m_shape);
    f.Field("m_sizeOverLifetime", m_sizeOverLifetime);
    f.Field("m_colorOverLifetime", m_colorOverLifetime);
    f.Field("m_damping", m_damping);
    f.Field("m_inheritVelocity", m_inheritVelocity);
}

void ParticleSystem::OnValidate()
{
    // Curves are evaluated assuming ascending keys; authored data gets sorted here, with
    // a note, rather than evaluated wrongly.
    auto check = [this](auto& keys, const char* field) {
        if (Sorted(keys))
            return;
        Log::Warning("ParticleSystem on \"" + gameObject().Path() + "\": " + field + " keys are not in time order; sorted");
        SortKeys(keys);
    };
    check(m_sizeOverLifetime.m_curve, "m_sizeOverLifetime.m_curve");
    check(m_colorOverLifetime.m_gradient, "m_colorOverLifetime.m_gradient");
}

void ParticleSystem::OnEnable()
{
    FxSystem::Get().Add(*this);
    m_hasEmitterPos = false;
    // The m_playing test leaves a system that was disabled mid-run as it was: calling PlaySelf on
    // it would lift a pause.
    if (m_main.m_playOnAwake && !m_playing)
        PlaySelf();
}

void ParticleSystem::OnDisable() { FxSystem::Get().Remove(*this); }

int ParticleSystem::MaxParticles() const { return std::max(0, m_main.m_maxParticles); }

void ParticleSystem::PlaySelf()
{
    m_paused = false; // a paused system resumes where it was
    if (m_playing)
        return;
    // Live particles from an earlier run are not cleared here; they fly on beside the new ones and
    // count towards the cap.
    m_playing = true;
    m_emitting = true;
    m_time = 0.0f;
    m_rateAccumulator = 0.0;
    m_distanceAccumulator = 0.0;
    m_hasEmitterPos = false;
    // Two 32-bit draws fill the automatic seed. The fixed one passes through uint32_t first, so -1
    // becomes 4294967295 instead of being sign-extended to 64 bits.
    const uint64_t seed = m_main.m_useAutoRandomSeed
                              ? (static_cast<uint64_t>(Random::NextU32()) << 32) | Random::NextU32()
                              : static_cast<uint64_t>(static_cast<uint32_t>(m_main.m_randomSeed));
    m_rng.Seed(seed);
    // Must follow Seed: the delay is the first draw of the new sequence, so a fixed seed repeats
    // it too.
    m_delayLeft = std::max(0.0f, m_rng.Range(m_main.m_startDelay));
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior)
{
    // Advance simulates whether or not m_playing is set, which lets the remaining particles
    // finish. Lifting the pause matters for the same reason, as a paused system is not stepped.
    m_playing = false;
    m_emitting = false;
    m_paused = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear)
        m_particles.clear();
}

void ParticleSystem::Play(bool withChildren)
{
    PlaySelf();
    if (withChildren)
        ForEachBelow(transform(), false, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior)
{
    StopSelf(behavior);
    if (withChildren)
        ForEachBelow(transform(), false, [behavior](ParticleSystem& ps) { ps.StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren)
{
    m_paused = true;
    if (withChildren)
        ForEachBelow(transform(), false, [](ParticleSystem& ps) { ps.m_paused = true; });
}

void ParticleSystem::Clear(bool withChildren)
{
    m_particles.clear();
    if (withChildren)
        ForEachBelow(transform(), false, [](ParticleSystem& ps) { ps.m_particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const
{
    if (AliveSelf())
        return true;
    bool alive = false;
    if (withChildren)
        ForEachBelow(transform(), true, [&alive](ParticleSystem& ps) { alive = alive || ps.AliveSelf(); });
    return alive;
}

void ParticleSystem::Emit(int count) { EmitBatch(count); }

int ParticleSystem::GetParticles(Particle* out, int capacity) const
{
    // The clamp turns a negative capacity into 0, and a null out copies nothing and returns 0.
    const int n = std::clamp(capacity, 0, particleCount());
    if (out && n > 0)
        std::copy(m_particles.begin(), m_particles.begin() + n, out);
    return out ? n : 0;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const
{
    out.assign(m_particles.begin(), m_particles.end());
    return particleCount();
}

void ParticleSystem::SetParticles(const Particle* in, int count)
{
    // A null in counts as empty, so the call then just removes all live particles.
    const int n = in ? std::clamp(count, 0, MaxParticles()) : 0;
    m_particles.assign(in, in + n);
    for (Particle& p : m_particles)
        UpdateLook(p);
}

glm::mat4 ParticleSystem::SimulationToWorld() const
{
    return m_main.m_simulationSpace == ParticleSimulationSpace::World ? glm::mat4(1.0f) : transform().localToWorldMatrix();
}

void ParticleSystem::TrimToMax()
{
    const size_t max = static_cast<size_t>(MaxParticles());
    if (m_particles.size() > max)
        m_particles.resize(max);
}

void ParticleSystem::Advance(float deltaSeconds)
{
    TrimToMax(); // the cap may have been lowered since the last step
    // Written as a negated comparison so that a NaN step is rejected along with zero and negative
    // ones.
    if (m_paused || !(deltaSeconds > 0.0f))
        return;
    const glm::vec3 emitterPos = transform().position();
    // Without an earlier position the step counts as no motion. This keeps a system that was moved
    // while disabled or stopped from emitting along the whole jump when it starts again.
    m_stepDistance = 0.0f;
    m_emitterVelocity = glm::vec3(0.0f);
    if (m_hasEmitterPos) {
        const glm::vec3 moved = emitterPos - m_lastEmitterPos;
        m_stepDistance = glm::length(moved);
        m_emitterVelocity = moved / deltaSeconds;
    }
    m_lastEmitterPos = emitterPos;
    m_hasEmitterPos = true;

    Simulate(deltaSeconds);
    if (m_playing && m_emitting)
        RunEmission(deltaSeconds);
    // Checked after emission, so particles born in the final step keep the system playing. During
    // a start delay m_emitting is still true, so an empty array does not end it early.
    if (m_playing && !m_emitting && m_particles.empty())
        m_playing = false; // a finished non-looping system stops by itself
}

void ParticleSystem::UpdateLook(Particle& p) const
{
    const float age = p.NormalizedAge();
    p.m_size = p.m_startSize * (m_sizeOverLifetime.m_enabled ? m_sizeOverLifetime.Evaluate(age) : 1.0f);
    p.m_color = p.m_startColor * (m_colorOverLifetime.m_enabled ? m_colorOverLifetime.Evaluate(age) : glm::vec4(1.0f));
}

void ParticleSystem::Simulate(float dt)
{
    glm::vec3 gravity = GRAVITY * m_main.m_gravityModifier;
    if (m_main.m_simulationSpace == ParticleSimulationSpace::Local && m_main.m_gravityModifier != 0.0f)
        gravity = glm::inverse(transform().rotation()) * gravity; // world gravity in the emitter's frame
    const glm::vec3 dv = gravity * dt;
    const bool damp = m_damping.m_enabled;
    // The exponential makes drag independent of the step size: two half steps multiply to the same
    // factor as one whole step. With drag 2 and dt 0.5 the factor is e^-1, about 0.37.
    const float drag = damp && m_damping.m_drag > 0.0f ? std::exp(-m_damping.m_drag * dt) : 1.0f;
    const float limit = damp ? m_damping.m_speedLimit : 0.0f;
    const bool sizeCurve = m_sizeOverLifetime.m_enabled && !m_sizeOverLifetime.m_curve.empty();
    const bool colorCurve = m_colorOverLifetime.m_enabled && !m_colorOverLifetime.m_gradient.empty();

    size_t i = 0;
    while (i < m_particles.size()) {
        Particle& p = m_particles[i];
        p.m_remainingLifetime -= dt;
        if (p.m_remainingLifetime <= 0.0f) {
            // The last particle now sits at index i and has not been stepped yet, so the loop
            // continues without advancing i.
            p = m_particles.back(); // order is not kept: removal stays O(1)
            m_particles.pop_back();
            continue;
        }
        // Velocity changes before position, so the move below already uses this step's gravity,
        // drag and limit.
        p.m_velocity = (p.m_velocity + dv) * drag;
        if (limit > 0.0f) {
            const float speed2 = glm::dot(p.m_velocity, p.m_velocity);
            // Rescales the length and keeps the direction: at speed 10 with a limit of 5 the
            // factor is 0.5. Comparing squares saves the root for particles below the limit.
            if (speed2 > limit * limit)
                p.m_velocity *= limit / std::sqrt(speed2);
        }
        p.m_position += p.m_velocity * dt;
        p.m_rotation += p.m_angularVelocity * dt;
        if (sizeCurve || colorCurve) {
            UpdateLook(p);
        } else {
            // Written every step, so particles return to their start look when a curve is switched
            // off while they live.
            p.m_size = p.m_startSize;
            p.m_color = p.m_startColor;
        }
        ++i;
    }
}

void ParticleSystem::RunEmission(float dt)
{
    float t = dt;
    if (m_delayLeft > 0.0f) {
        // Only the part of the step beyond the delay emits: with 0.1 s left and a step of 0.25 s,
        // 0.15 s remains for the cycle.
        if (t <= m_delayLeft) {
            m_delayLeft -= t;
            return;
        }
        t -= m_delayLeft;
        m_delayLeft = 0.0f;
    }
    if (m_emission.m_enabled && m_emission.m_rateOverDistance > 0.0f) {
        // Whole particles are emitted and the fraction carries over, so slow movement still adds
        // up. This uses the full step's distance once, outside the cycle loop, so wraps do not
        // repeat it.
        m_distanceAccumulator += static_cast<double>(m_emission.m_rateOverDistance) * m_stepDistance;
        const double n = std::floor(m_distanceAccumulator);
        m_distanceAccumulator -= n;
        EmitBatch(static_cast<int>(n));
    }
    const float duration = std::max(m_main.m_duration, MIN_DURATION);
    for (int wraps = 0; t > 0.0f;) {
        const float room = duration - m_time;
        // Ends the piece at the cycle boundary. With duration 1, m_time 0.9 and t 0.3, the passes
        // cover 0.9 to 1.0 and then, if looping, 0 to 0.2.
        const float seg = std::min(t, room);
        EmitSegment(m_time, m_time + seg, seg);
        t -= seg;
        m_time += seg;
        if (seg < room)
            return;
        if (!m_main.m_looping) {
            m_time = duration;
            m_emitting = false;
            return;
        }
        m_time = 0.0f;
        // Bounds the work after a long stall: a 1 s step with a 0.05 s cycle, starting at 0, runs
        // four cycles and drops the other 0.8 s.
        if (++wraps >= MAX_WRAPS_PER_STEP)
            return;
    }
}

void ParticleSystem::EmitSegment(float from, float to, float dt)
{
    if (!m_emission.m_enabled)
        return;
    const float duration = std::max(m_main.m_duration, MIN_DURATION);
    for (const ParticleBurst& b : m_emission.m_bursts) {
        const int cycles = std::max(1, b.m_cycles);
        const float interval = std::max(0.0f, b.m_interval);
        for (int k = 0; k < cycles; ++k) {
            const float at = b.m_time + static_cast<float>(k) * interval;
            // Pieces include from and exclude to, so a burst on the border between two steps fires
            // once, in the later one. Times only grow with k, so nothing after this one can fit
            // either.
            if (at >= duration || at >= to)
                break;
            if (at < from)
                continue;
            // Value can return exactly 1, so a probability of 1 is tested first; it then cannot
            // miss, and uses no draw.
            if (b.m_probability >= 1.0f || m_rng.Value() < b.m_probability)
                EmitBatch(b.m_count);
        }
    }
    if (m_emission.m_rateOverTime > 0.0f) {
        // At 25 per second and 0.1 s steps this adds 2.5: the first step emits 2 and keeps 0.5,
        // the next emits 3. Particles refused by the cap are lost, not postponed.
        m_rateAccumulator += static_cast<double>(m_emission.m_rateOverTime) * dt;
        const double n = std::floor(m_rateAccumulator);
        m_rateAccumulator -= n;
        EmitBatch(static_cast<int>(n));
    }
}

void ParticleSystem::SampleShape(glm::vec3& position, glm::vec3& direction)
{
    const ParticleShapeModule& s = m_shape;
    position = glm::vec3(0.0f);
    direction = glm::vec3(0.0f, 0.0f, 1.0f);
    // A disabled shape also ignores its own offset and rotation: particles start at the emitter's
    // origin and head along +z.
    if (!s.m_enabled)
        return;
    const float radius = std::max(0.0f, s.m_radius);
    auto randomUnit = [this] {
        // A uniform z with a uniform angle spreads points evenly over the sphere's surface; the
        // max below guards the root against rounding.
        const float z = m_rng.Range(-1.0f, 1.0f);
        const float phi = m_rng.Range(0.0f, 2.0f * PI);
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return glm::vec3(r * std::cos(phi), r * std::sin(phi), z);
    };
    const float arc = std::clamp(s.m_arc, 0.0f, 360.0f) * DEG2RAD;
    // An authored integer outside the enumeration matches no case and keeps the origin and the +z
    // direction.
    switch (s.m_shapeType) {
    case ParticleShapeType::Sphere:
    case ParticleShapeType::Hemisphere: {
        direction = randomUnit();
        if (s.m_shapeType == ParticleShapeType::Hemisphere)
            direction.z = std::fabs(direction.z);
        position = direction * radius * ShellFraction(m_rng.Value(), s.m_radiusThickness, 3);
        break;
    }
    case ParticleShapeType::Cone: {
        const float phi = m_rng.Value() * arc;
        const float rho = ShellFraction(m_rng.Value(), s.m_radiusThickness, 2);
        position = glm::vec3(std::cos(phi), std::sin(phi), 0.0f) * rho * radius;
        // Directions spread with the distance from the axis; a point cone spreads at random.
        const float spread = radius > 0.0f ? rho : std::sqrt(m_rng.Value());
        // Spread runs from 0 to 1, so a full-volume cone of angle 25 tilts a particle born halfway
        // out by 12.5 degrees and one at the rim by 25.
        const float a = std::clamp(s.m_angle, 0.0f, 90.0f) * DEG2RAD * spread;
        direction = glm::vec3(std::sin(a) * std::cos(phi), std::sin(a) * std::sin(phi), std::cos(a));
        break;
    }
    case ParticleShapeType::Box:
        // Only the position varies; the direction stays +z for the whole box.
        position = glm::vec3(m_rng.Range(-0.5f, 0.5f), m_rng.Range(-0.5f, 0.5f), m_rng.Range(-0.5f, 0.5f)) * s.m_boxSize;
        break;
    case ParticleShapeType::Circle: {
        const float phi = m_rng.Value() * arc;
        direction = glm::vec3(std::cos(phi), std::sin(phi), 0.0f);
        position = direction * radius * ShellFraction(m_rng.Value(), s.m_radiusThickness, 2);
        break;
    }
    }
    const glm::quat rot = EulerToQuat(s.m_rotation);
    // The offset is added after the turn, so m_position is measured in the emitter's axes, not the
    // rotated shape's.
    position = rot * position + s.m_position;
    direction = rot * direction;
}

void ParticleSystem::EmitBatch(int count)
{
    // Can be negative if the cap was lowered since the last trim; the test below covers that and a
    // negative count. With a cap of 1000 and 990 live, a request for 30 yields 10.
    const int room = MaxParticles() - particleCount();
    const int n = std::min(count, room);
    if (n <= 0)
        return;
    const bool world = m_main.m_simulationSpace == ParticleSimulationSpace::World;
    const Transform& t = transform();
    const glm::mat4& toWorld = t.localToWorldMatrix();
    const glm::quat rotation = t.rotation();
    glm::vec3 inherited(0.0f);
    // The measured velocity is in world axes, so local simulation turns it back into the emitter's
    // frame. An Emit between steps uses the velocity of the last step.
    if (m_inheritVelocity.m_enabled && m_inheritVelocity.m_multiplier != 0.0f)
        inherited = (world ? m_emitterVelocity : glm::inverse(rotation) * m_emitterVelocity) * m_inheritVelocity.m_multiplier;
    const float randomDirection = std::clamp(m_shape.m_randomDirection, 0.0f, 1.0f);
    const ParticleColorRange& colour = m_main.m_startColor;

    for (int i = 0; i < n; ++i) {
        Particle p;
        glm::vec3 pos, dir;
        SampleShape(pos, dir);
        if (randomDirection > 0.0f) {
            const float z = m_rng.Range(-1.0f, 1.0f);
            const float phi = m_rng.Range(0.0f, 2.0f * PI);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const glm::vec3 mixed = glm::mix(dir, glm::vec3(r * std::cos(phi), r * std::sin(phi), z), randomDirection);
            const float len = glm::length(mixed);
            // Renormalising keeps the blend from changing the speed. If the two directions nearly
            // cancel, the shape's direction is kept rather than dividing by almost zero.
            dir = len > 1e-6f ? mixed / len : dir;
        }
        glm::vec3 velocity = dir * m_rng.Range(m_main.m_startSpeed);
        if (world) {
            // Position takes the full matrix, scale included, while velocity is only rotated, so
            // the start speed is not scaled.
            pos = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
            velocity = rotation * velocity;
        }
        p.m_position = pos;
        p.m_velocity = velocity + inherited;
        p.m_startLifetime = std::max(0.0f, m_rng.Range(m_main.m_startLifetime));
        p.m_remainingLifetime = p.m_startLifetime;
        p.m_startSize = std::max(0.0f, m_rng.Range(m_main.m_startSize));
        p.m_startColor = colour.m_random ? glm::mix(colour.m_min, colour.m_max, m_rng.Value()) : colour.m_min;
        p.m_rotation = m_rng.Range(m_main.m_startRotation);
        p.m_angularVelocity = m_rng.Range(m_main.m_startAngularVelocity);
        p.m_randomSeed = m_rng.Next();
        // Needs the lifetimes, start size and start colour set above; it gives the newborn a valid
        // look before its first Simulate.
        UpdateLook(p);
        m_particles.push_back(p);
    }
}

} // namespace eng
