#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

constexpr float SR = static_cast<float>(AudioClip::FREQUENCY);
constexpr float TWO_PI = 6.28318530717958647692f;
// Pitch, envelope shape, FM index and filter coefficients change at this rate; the
// oscillator phase and the filters run per sample, so steps never click.
constexpr int BLOCK = 16;

// floor without a libm call (baseline x86-64 has no rounding instruction).
inline float FastFloor(float x)
{
    // The cast truncates towards zero, so a negative fraction needs one step down: -0.25 becomes
    // 0, then -1. The value must fit an int.
    const float t = static_cast<float>(static_cast<int>(x));
    return t > x ? t - 1.0f : t;
}

// A table sine: fast, and the same on every platform's maths library.
class SineTable {
public:
    static constexpr int SIZE = 4096;
    SineTable()
    {
        // Runs to SIZE inclusive; the extra entry is the right-hand neighbour when interpolating
        // in the last interval.
        for (int i = 0; i <= SIZE; ++i)
            m_table[static_cast<size_t>(i)] = static_cast<float>(std::sin(TWO_PI * static_cast<double>(i) / SIZE));
    }
    // phase in cycles, any value.
    float operator()(float phase) const
    {
        const float p = (phase - FastFloor(phase)) * SIZE;
        // A tiny negative phase can round up to exactly 1 after the floor is taken off, which
        // makes p 4096. The cap then gives i = 4095 and f = 1, the last entry, and not a read
        // beyond the table.
        const int i = std::min(static_cast<int>(p), SIZE - 1);
        const float f = p - static_cast<float>(i);
        return m_table[static_cast<size_t>(i)] + f * (m_table[static_cast<size_t>(i) + 1] - m_table[static_cast<size_t>(i)]);
    }

private:
    std::array<float, SIZE + 1> m_table{};
};

const SineTable& Sine()
{
    // Built on the first call and shared by all later renders.
    static const SineTable table;
    return table;
}

// Band-limited step correction for the square and saw edges (polyBLEP).
float PolyBlep(float t, float dt)
{
    // t is the phase since the edge and dt the phase step per sample, so only the sample on either
    // side of an edge is altered. The value runs from -1 up to 0 after the edge and from 0 up to 1
    // before it. With dt under 0.5 the two zones cannot overlap, and dt = 0 reaches neither
    // division.
    if (t < dt) {
        const float x = t / dt;
        return x + x - x * x - 1.0f;
    }
    if (t > 1.0f - dt) {
        const float x = (t - 1.0f) / dt;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

// Soft clip: a rational tanh, cheap and monotone on [-3, 3], flat beyond.
float SoftClip(float x)
{
    if (x > 3.0f)
        return 1.0f;
    if (x < -3.0f)
        return -1.0f;
    // The curve meets the flat parts exactly: at x = 3 it is 3 * 36 / 108 = 1.
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

class Noise {
public:
    // A zero state would stay zero through the shifts and give silence, so seed 0 is replaced.
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    float Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Reads the state as signed and divides by 2^31, which spreads it from -1 to 1.
        return static_cast<float>(static_cast<int32_t>(m_state)) * (1.0f / 2147483648.0f);
    }

private:
    uint32_t m_state;
};

uint32_t Mix(uint32_t a, uint32_t b)
{
    // Unsigned arithmetic wraps by definition, so a pair gives the same result on every platform.
    // Neighbouring voice and note indices are scattered into unrelated noise seeds.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

// Exponential or linear move from a to b as u goes 0 -> 1.
float Sweep(float a, float b, float u, SweepCurve curve)
{
    // A negative target means no sweep.
    if (b < 0.0f || u <= 0.0f)
        return a;
    u = std::min(u, 1.0f);
    if (curve == SweepCurve::Linear)
        return a + (b - a) * u;
    // Moves by equal ratios, so both ends must be above 0. From 200 to 800 the halfway value is
    // 400, where the linear curve gives 500.
    return a * std::pow(b / a, u);
}

class Filter {
public:
    explicit Filter(const PatchFilter& f) : m_def(f) {}
    bool active() const { return m_def.type != FilterType::None; }

    // Recomputes the coefficients and leaves the memory alone, so it can be called mid-sound
    // during a sweep. Call it once before Process even without a sweep, because the initial
    // coefficients do not describe the filter's cutoff.
    void SetCutoff(float hz)
    {
        // Keeps the cutoff below half the sample rate, where the formulas stop being usable,
        // whatever the patch or the sweep asks for.
        hz = std::clamp(hz, 10.0f, 0.45f * SR);
        if (m_def.type == FilterType::LowPass1 || m_def.type == FilterType::HighPass1) {
            // The one-pole types need just this smoothing factor and ignore q.
            m_a = 1.0f - std::exp(-TWO_PI * hz / SR);
            return;
        }
        const float w0 = TWO_PI * hz / SR;
        const float c = std::cos(w0);
        const float alpha = std::sin(w0) / (2.0f * m_def.q);
        const float a0 = 1.0f + alpha;
        float b0 = 0, b1 = 0, b2 = 0;
        switch (m_def.type) {
        case FilterType::LowPass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
        case FilterType::HighPass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
        case FilterType::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break; // 0 dB at the centre
        default: break;
        }
        // Dividing everything by a0 here saves a division per sample in Process.
        m_b0 = b0 / a0;
        m_b1 = b1 / a0;
        m_b2 = b2 / a0;
        m_a1 = -2.0f * c / a0;
        m_a2 = (1.0f - alpha) / a0;
    }
    // Cutoff at u (0..1) of the filter's sweep.
    float CutoffAt(float u) const { return Sweep(m_def.freq, m_def.freqEnd, u, SweepCurve::Exponential); }
    bool sweeps() const { return m_def.freqEnd > 0.0f; }
    float sweepTime() const { return m_def.sweepTime; }

    float Process(float x)
    {
        Process(&x, 1);
        return x;
    }
    void Process(float* x, long n)
    {
        // The memory is worked on in locals and written back at the end, so the next block
        // continues where this one stopped.
        float z1 = m_z1, z2 = m_z2;
        switch (m_def.type) {
        case FilterType::LowPass1:
            for (long k = 0; k < n; ++k)
                x[k] = z1 += m_a * (x[k] - z1);
            break;
        case FilterType::HighPass1:
            for (long k = 0; k < n; ++k) {
                // Tracks the low-pass value, then subtracts it from the input to leave the highs.
                z1 += m_a * (x[k] - z1);
                x[k] -= z1;
            }
            break;
        default: // biquads, transposed direct form II
            for (long k = 0; k < n; ++k) {
                const float in = x[k];
                const float y = m_b0 * in + z1;
                z1 = m_b1 * in - m_a1 * y + z2;
                z2 = m_b2 * in - m_a2 * y;
                x[k] = y;
            }
            break;
        }
        m_z1 = z1;
        m_z2 = z2;
    }

private:
    PatchFilter m_def;
    float m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0, m_a = 1;
    float m_z1 = 0, m_z2 = 0;
};

// Mid-tread quantiser (silence stays silent): 2^bits + 1 levels from -1 to 1.
class Crusher {
public:
    // The phase starts at 1 so that the first sample is captured at once; otherwise the output
    // would begin with the initial hold value of 0. With 3 bits there are 4 levels on each side of
    // zero, so 0.3 becomes round(1.2) / 4 = 0.25.
    explicit Crusher(const PatchCrush& c)
        : m_levels(c.bits > 0 ? std::ldexp(1.0f, c.bits - 1) : 0.0f), m_step(c.rate > 0 ? c.rate / SR : 0.0f), m_phase(1.0f)
    {
    }
    bool active() const { return m_levels > 0 || m_step > 0; }
    float Process(float x)
    {
        if (m_step > 0) {
            m_phase += m_step;
            if (m_phase >= 1.0f) {
                // Keeps the fraction left over, so the average hold rate stays right when it does
                // not divide the sample rate evenly.
                m_phase -= FastFloor(m_phase);
                m_hold = x;
            }
            x = m_hold;
        }
        if (m_levels > 0)
            x = std::round(x * m_levels) / m_levels;
        return x;
    }

private:
    float m_levels;
    float m_step;
    float m_phase;
    float m_hold = 0;
};

// Drive normalised so that full scale stays full scale.
class Drive {
public:
    // With amount 1, an input of 1 is raised to 2 and clipped to 62/63, so the output is scaled by
    // 63/62 to come back to 1.
    explicit Drive(float amount) : m_k(1.0f + amount), m_norm(amount > 0 ? 1.0f / SoftClip(1.0f + amount) : 1.0f), m_on(amount > 0) {}
    bool active() const { return m_on; }
    float Process(float x) const { return SoftClip(x * m_k) * m_norm; }

private:
    float m_k, m_norm;
    bool m_on;
};

// Envelope level n samples after the voice starts, before block interpolation.
struct Envelope {
    // The times are in samples; sustain is a level and curve an exponent.
    float attack, decay, sustain, release, curve, gate;

    // With curve 2, halfway through a fall x is 0.5 and the result 0.25, so most of the drop comes
    // early.
    float Shape(float x) const { return curve == 1.0f ? x : std::pow(x, curve); } // x: 1 -> 0
    float Held(float n) const
    {
        // An attack or decay of 0 makes its test false for n from 0 up, so neither division sees a
        // zero.
        if (n < attack)
            return n / attack;
        if (n < attack + decay)
            return sustain + (1.0f - sustain) * Shape(1.0f - (n - attack) / decay);
        return sustain;
    }
    float At(float n) const
    {
        if (n < gate)
            return Held(n);
        if (release <= 0.0f)
            return 0.0f;
        const float x = (n - gate) / release;
        // The release falls from the level reached when the gate closed, not from sustain. A gate
        // of 50 samples in an attack of 100 releases from 0.5, so the level does not jump.
        return x >= 1.0f ? 0.0f : Held(gate) * Shape(1.0f - x);
    }
};

// One sounding of a voice (a voice with notes sounds once per note).
void RenderNote(const PatchVoice& v, float freq, float startSec, uint32_t seed, std::vector<float>& mix)
{
    const long start = std::lround(startSec * SR);
    // At least one sample, which keeps total above 0 for the divisions by it below.
    const long gate = std::max(1L, std::lround(v.duration * SR));
    const long total = gate + std::lround(v.env.release * SR);
    // A note running past the clip is cut here, and one starting beyond it is skipped, so no write
    // leaves the mix.
    const long end = std::min(start + total, static_cast<long>(mix.size()));
    if (start >= end)
        return;

    const Envelope env{v.env.attack * SR, v.env.decay * SR, v.env.sustain, v.env.release * SR, v.env.curve,
                       static_cast<float>(gate)};
    float freqEnd = v.freqEnd;
    // Bend is relative to this note's own pitch: 12 semitones from 440 ends at 880. Notes without
    // a bend get no sweep.
    if (v.bend != 0.0f)
        freqEnd = freq * std::pow(2.0f, v.bend / 12.0f);
    else if (!v.notes.empty())
        freqEnd = -1.0f;
    const float sweepLen = v.sweepTime > 0 ? v.sweepTime * SR : static_cast<float>(total);
    const bool noise = v.wave == Waveform::Noise;
    // FM is on if either end of the index sweep is above 0, so an index may start at 0 and grow.
    const bool fm = v.fmRatio > 0.0f && v.fmIndex + std::max(0.0f, v.fmIndexEnd) > 0.0f;

    // Filter, crush and noise state are made afresh for each sounding, so notes of one voice do
    // not affect each other.
    Filter filter(v.filter);
    const float filterLen = v.filter.sweepTime > 0 ? v.filter.sweepTime * SR : static_cast<float>(total);
    if (filter.active())
        filter.SetCutoff(filter.CutoffAt(0.0f));
    Drive drive(v.drive);
    Crusher crush(v.crush);
    Noise rng(seed);
    const SineTable& sine = Sine();

    float phase = 0.0f, modPhase = 0.0f, held = 0.0f;
    const long length = end - start;
    float envFrom = env.At(0.0f);
    for (long b = 0; b < length; b += BLOCK) {
        const long n = std::min<long>(BLOCK, length - b);
        const float t = static_cast<float>(b);
        // Pitch is taken at the start of the block and held through it; a sweep that has run its
        // length stays at its target.
        float f = Sweep(freq, freqEnd, t / sweepLen, v.sweepCurve);
        if (v.vibratoDepth > 0.0f) {
            const float since = t / SR - v.vibratoDelay;
            if (since > 0.0f)
                f *= std::exp2(v.vibratoDepth / 12.0f * sine(v.vibratoRate * since));
        }
        // Tones stay under half a cycle per sample, as PolyBlep and the single wrap below need.
        // Noise may reach 1, a new value each sample.
        const float inc = noise ? std::min(f / SR, 1.0f) : std::clamp(f / SR, 0.0f, 0.49f);
        // The index is in radians and the phase in cycles, hence the division by two pi.
        const float index = fm ? Sweep(v.fmIndex, v.fmIndexEnd, t / static_cast<float>(total), SweepCurve::Linear) / TWO_PI : 0.0f;
        if (filter.active() && filter.sweeps())
            filter.SetCutoff(filter.CutoffAt(t / filterLen));
        // The level is computed at the block's end and reached in a straight line, and then
        // becomes the next block's start, so the gain has no steps.
        const float envTo = env.At(t + static_cast<float>(n));
        const float envStep = (envTo - envFrom) / static_cast<float>(n);

        // One pass per stage over the block: each loop stays small and tight.
        float x[BLOCK];
        if (noise) {
            for (long k = 0; k < n; ++k) {
                if (inc <= 0.0f) {
                    x[k] = rng.Next();
                    continue;
                }
                phase += inc;
                // The very first sample draws a value too; without that the voice would begin with
                // zeros until the phase first wrapped.
                if (phase >= 1.0f || k + b == 0) {
                    phase -= FastFloor(phase);
                    held = rng.Next();
                }
                x[k] = held;
            }
        } else {
            float p[BLOCK];
            for (long k = 0; k < n; ++k) {
                // The phases are copied out so that FM can shift them without disturbing the
                // carrier's own running phase.
                p[k] = phase;
                phase += inc;
                if (phase >= 1.0f)
                    phase -= 1.0f;
            }
            if (fm) {
                // Derived from the current increment, so the modulator follows pitch sweeps and
                // vibrato and the ratio holds.
                const float modInc = inc * v.fmRatio;
                for (long k = 0; k < n; ++k) {
                    const float q = p[k] + index * sine(modPhase);
                    p[k] = q - FastFloor(q);
                    modPhase += modInc;
                    // A ratio of up to 32 can move this by several cycles per sample, so one
                    // subtraction would not be enough.
                    modPhase -= FastFloor(modPhase);
                }
            }
            switch (v.wave) {
            case Waveform::Sine:
                for (long k = 0; k < n; ++k)
                    x[k] = sine(p[k]);
                break;
            case Waveform::Square: {
                // The mean of a pulse wave, removed to keep it centred on zero. A duty of 0.25
                // averages -0.5, so the levels become 1.5 and -0.5.
                const float dc = 2.0f * v.duty - 1.0f;
                for (long k = 0; k < n; ++k) {
                    // Phase since the falling edge, wrapped to 0..1. That edge drops where the one
                    // at phase 0 rises, so its correction has the opposite sign.
                    float q = p[k] + 1.0f - v.duty;
                    if (q >= 1.0f)
                        q -= 1.0f;
                    x[k] = (p[k] < v.duty ? 1.0f : -1.0f) + PolyBlep(p[k], inc) - PolyBlep(q, inc) - dc;
                }
                break;
            }
            case Waveform::Saw:
                for (long k = 0; k < n; ++k)
                    x[k] = 2.0f * p[k] - 1.0f - PolyBlep(p[k], inc);
                break;
            // Starts at 1, reaches -1 at half a cycle and returns. There is no jump in level, so
            // no edge correction is applied.
            default: // triangle
                for (long k = 0; k < n; ++k)
                    x[k] = 4.0f * std::fabs(p[k] - 0.5f) - 1.0f;
                break;
            }
        }
        // The effects run before the envelope, so drive and crush see the full level and their
        // character does not change as the note fades.
        if (filter.active())
            filter.Process(x, n);
        if (drive.active())
            for (long k = 0; k < n; ++k)
                x[k] = drive.Process(x[k]);
        if (crush.active())
            for (long k = 0; k < n; ++k)
                x[k] = crush.Process(x[k]);
        float* out = mix.data() + start + b;
        // Adds to what is there, since voices and notes may overlap.
        for (long k = 0; k < n; ++k)
            out[k] += v.gain * (envFrom + envStep * static_cast<float>(k)) * x[k];
        envFrom = envTo;
    }
}

} // namespace

size_t Synth::Frames(const SoundPatch& patch) { return static_cast<size_t>(std::lround(patch.RenderLength() * SR)); }

std::vector<float> Synth::RenderSamples(const SoundPatch& patch)
{
    const size_t frames = Frames(patch);
    std::vector<float> mix(frames, 0.0f);
    for (size_t i = 0; i < patch.voices.size(); ++i) {
        const PatchVoice& v = patch.voices[i];
        if (v.notes.empty()) {
            RenderNote(v, v.freq, v.offset, Mix(patch.seed, static_cast<uint32_t>(i)), mix);
            continue;
        }
        for (size_t k = 0; k < v.notes.size(); ++k)
            RenderNote(v, v.notes[k], v.offset + static_cast<float>(k) * v.noteStep,
                       Mix(Mix(patch.seed, static_cast<uint32_t>(i)), static_cast<uint32_t>(k + 1)), mix);
    }

    Filter filter(patch.filter);
    if (filter.active()) {
        filter.SetCutoff(filter.CutoffAt(0.0f));
        const float len = patch.filter.sweepTime > 0 ? patch.filter.sweepTime * SR : static_cast<float>(frames);
        for (size_t i = 0; i < frames; ++i) {
            if (filter.sweeps() && i % BLOCK == 0)
                filter.SetCutoff(filter.CutoffAt(static_cast<float>(i) / len));
            mix[i] = filter.Process(mix[i]);
        }
    }
    const Drive drive(patch.drive);
    Crusher crush(patch.crush);
    if (drive.active() || crush.active())
        for (float& s : mix) {
            if (drive.active())
                s = drive.Process(s);
            if (crush.active())
                s = crush.Process(s);
        }

    float scale = patch.gain;
    if (patch.normalize) {
        float peak = 0.0f;
        for (float s : mix)
            peak = std::max(peak, std::fabs(s));
        scale = peak > 1e-6f ? patch.gain / peak : 0.0f;
    }
    // A short fade at the very end, so a clip cut by its length ends without a click.
    const size_t fade = std::min<size_t>(frames, 64);
    for (size_t i = 0; i < frames; ++i) {
        float s = mix[i] * scale;
        if (i + fade >= frames)
            s *= static_cast<float>(frames - i - 1) / static_cast<float>(fade);
        mix[i] = std::clamp(s, -1.0f, 1.0f);
    }
    return mix;
}

AudioClipPtr Synth::Render(const SoundPatch& patch)
{
    // The clip is created const because SoundBank hands the same one to every caller asking for
    // its id.
    return std::make_shared<const AudioClip>(patch.name, RenderSamples(patch), 1, AudioClip::FREQUENCY);
}

} // namespace eng
