#pragma once
// SoundPatch: the data of one synthesised sound, as read from "sounds/<id>.json".
// A patch is a few voices (an oscillator with pitch sweep, vibrato, FM, an ADSR
// envelope, a filter and optional drive or bitcrush) laid out in time and mixed, then
// a master filter, drive and crush, and a peak level. The file format is described in
// engine/audio/README.md; Synth renders a patch to a clip.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Waveform { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass, LowPass1, HighPass1 };
enum class SweepCurve { Exponential, Linear };

struct PatchFilter {
    FilterType type = FilterType::None;
    float freq = 1000.0f;     // cutoff (low/high-pass) or centre (band-pass), Hz
    float freqEnd = -1.0f;    // sweep target, Hz; < 0: no sweep
    float sweepTime = -1.0f;  // seconds; < 0: over the whole voice (or clip)
    float q = 0.7071f;        // biquads only
};

struct PatchEnvelope {
    float attack = 0.002f;    // seconds, linear rise to 1
    float decay = 0.0f;       // seconds, fall to sustain
    float sustain = 1.0f;     // level held until the gate closes
    float release = 0.02f;    // seconds, fall to 0 after the gate
    float curve = 1.0f;       // decay and release shape: 1 linear, higher falls faster at first
};

struct PatchCrush {
    int bits = 0;             // quantisation depth, 0 = off
    float rate = 0.0f;        // sample-and-hold rate in Hz, 0 = off
};

struct PatchVoice {
    Waveform wave = Waveform::Sine;
    float offset = 0.0f;      // start, seconds from the clip start
    float duration = 0.1f;    // gate: attack, decay and sustain; the release follows
    float freq = 440.0f;      // Hz; for noise the sample-and-hold rate (0 = white)
    float freqEnd = -1.0f;    // pitch sweep target, Hz; < 0: none
    float sweepTime = -1.0f;  // seconds; < 0: over the whole voice
    SweepCurve sweepCurve = SweepCurve::Exponential;
    std::vector<float> notes; // when set, the voice plays once per note, noteStep apart
    float noteStep = 0.1f;
    float bend = 0.0f;        // relative sweep in semitones (used with notes)
    float duty = 0.5f;        // square pulse width
    float vibratoRate = 0.0f; // Hz
    float vibratoDepth = 0.0f;// semitones
    float vibratoDelay = 0.0f;// seconds after the voice starts
    float fmRatio = 0.0f;     // modulator frequency / carrier frequency; 0 = no FM
    float fmIndex = 0.0f;     // modulation index (radians) at the start
    float fmIndexEnd = -1.0f; // at the end of the voice; < 0: constant
    PatchEnvelope env;
    float gain = 1.0f;
    PatchFilter filter;
    float drive = 0.0f;       // soft clipping amount, 0 = off
    PatchCrush crush;
};

struct SoundPatch {
    std::string name;         // the sound id; set by the loader, not read from the file
    float length = -1.0f;     // seconds; < 0: the end of the last voice
    float gain = 0.8f;        // peak level when normalising, else a plain factor
    bool normalize = true;
    uint32_t seed = 1;        // noise seed
    PatchFilter filter;
    float drive = 0.0f;
    PatchCrush crush;
    std::vector<PatchVoice> voices;

    static constexpr float MAX_LENGTH = 10.0f;

    // Parses a patch file's text (JSON, comments allowed). Unknown fields and bad values
    // are errors; on failure returns false and error reads "<file>: <field>: <problem>".
    static bool Parse(std::string_view text, std::string_view fileName, SoundPatch& out, std::string& error);

    // The end of the last voice's release, in seconds.
    float NaturalLength() const;
    // The clip length: length when set, else NaturalLength, at most MAX_LENGTH.
    float RenderLength() const;
};

// Frequency of a note name such as "A4" (440), "C#5" or "Eb3"; negative when malformed.
float NoteFrequency(std::string_view note);

} // namespace eng
