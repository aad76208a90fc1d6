#include "engine/audio/SoundPatch.h"

#include "engine/core/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

namespace eng {
namespace {

using Json = nlohmann::json;

// Thrown by the readers below and caught in Parse, so the first problem found ends the read.
struct PatchError {
    std::string field;
    std::string problem;
};

std::string Describe(const Json& v)
{
    std::string s = v.dump();
    // Keeps messages short: a dump over 40 characters becomes its first 37 plus three dots, 40 in
    // all.
    if (s.size() > 40)
        s = s.substr(0, 37) + "...";
    return s;
}

// Reads one JSON object of a patch; every key must be one the caller asks for, so a
// misspelt field is an error rather than a silently ignored setting.
class Reader {
public:
    // Keeps a reference to the object, so the JSON tree must outlive the reader.
    Reader(const Json& object, std::string path) : m_json(object), m_path(std::move(path))
    {
        if (!m_json.is_object())
            throw PatchError{m_path.empty() ? "(top level)" : m_path, "expected an object, got " + Describe(m_json)};
    }

    // Builds the dotted path shown in errors, such as "voices[2].env" and "attack" giving
    // "voices[2].env.attack".
    std::string Path(std::string_view key) const { return m_path.empty() ? std::string(key) : m_path + "." + std::string(key); }
    bool Has(const char* key)
    {
        // The key is noted even when absent; asking for it is what makes it legal for Finish.
        m_known.push_back(key);
        return m_json.contains(key);
    }
    // Call after Has returned true: a missing key makes the library throw its own exception, which
    // Parse does not catch.
    const Json& At(const char* key) const { return m_json.at(key); }

    float Number(const char* key, float fallback, float lo, float hi)
    {
        // The fallback skips the range check, which lets a default of -1 mean "not set" although a
        // file cannot give that value.
        if (!Has(key))
            return fallback;
        return CheckNumber(At(key), Path(key), lo, hi);
    }
    bool Bool(const char* key, bool fallback)
    {
        if (!Has(key))
            return fallback;
        if (!At(key).is_boolean())
            throw PatchError{Path(key), "expected true or false, got " + Describe(At(key))};
        return At(key).get<bool>();
    }
    // One of the names, returned as its index.
    int Choice(const char* key, int fallback, std::initializer_list<const char*> names)
    {
        if (!Has(key))
            return fallback;
        // A value that is not a string falls through to the same error as an unknown name.
        const Json& v = At(key);
        if (v.is_string()) {
            int i = 0;
            for (const char* n : names) {
                if (v.get<std::string>() == n)
                    return i;
                ++i;
            }
        }
        std::string list;
        for (const char* n : names)
            list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
        throw PatchError{Path(key), "expected one of " + list + ", got " + Describe(v)};
    }
    // A frequency in Hz or a note name ("A4").
    float Frequency(const char* key, float fallback, float lo, float hi)
    {
        if (!Has(key))
            return fallback;
        return CheckFrequency(At(key), Path(key), lo, hi);
    }
    void Finish() const
    {
        // Compares the keys present with those asked for, so a branch that returns before asking
        // for a key would turn that key into an error.
        for (auto it = m_json.begin(); it != m_json.end(); ++it)
            if (std::find(m_known.begin(), m_known.end(), it.key()) == m_known.end())
                throw PatchError{Path(it.key()), "unknown field"};
    }

    static float CheckNumber(const Json& v, const std::string& path, float lo, float hi)
    {
        if (!v.is_number())
            throw PatchError{path, "expected a number, got " + Describe(v)};
        const double d = v.get<double>();
        // Compared as a double, before narrowing, so the cast below cannot overflow.
        if (!std::isfinite(d) || d < lo || d > hi) {
            std::ostringstream s;
            s << "expected a number from " << lo << " to " << hi << ", got " << Describe(v);
            throw PatchError{path, s.str()};
        }
        return static_cast<float>(d);
    }
    static float CheckFrequency(const Json& v, const std::string& path, float lo, float hi)
    {
        if (v.is_string()) {
            // A malformed name comes back negative and fails the first test; a real note outside
            // lo to hi gets the same message.
            const float f = NoteFrequency(v.get<std::string>());
            if (f > 0.0f && f >= lo && f <= hi)
                return f;
            throw PatchError{path, "expected a note name from C0 to B9 such as \"A4\" or \"C#5\", got " + Describe(v)};
        }
        if (!v.is_number())
            throw PatchError{path, "expected a frequency in Hz or a note name such as \"A4\", got " + Describe(v)};
        return CheckNumber(v, path, lo, hi);
    }

private:
    const Json& m_json;
    std::string m_path;
    std::vector<std::string> m_known;
};

constexpr float MAXT = SoundPatch::MAX_LENGTH;
constexpr float NYQUIST = 22050.0f;

PatchFilter ReadFilter(const Json& j, const std::string& path)
{
    Reader r(j, path);
    PatchFilter f;
    // Choice counts from 0 and the enum has None at 0, so 1 is added: "highpass" is index 1 and
    // becomes 2, HighPass. A missing type gives -1 + 1 = 0, None, which is caught next. The names
    // must stay in enum order.
    f.type = static_cast<FilterType>(
        1 + r.Choice("type", -1, {"lowpass", "highpass", "bandpass", "lowpass1", "highpass1"}));
    if (f.type == FilterType::None)
        throw PatchError{r.Path("type"), "missing (lowpass, highpass, bandpass, lowpass1 or highpass1)"};
    f.freq = r.Frequency("freq", f.freq, 10.0f, NYQUIST);
    f.freqEnd = r.Frequency("freqEnd", f.freqEnd, 10.0f, NYQUIST);
    f.sweepTime = r.Number("sweepTime", f.sweepTime, 0.001f, MAXT);
    f.q = r.Number("q", f.q, 0.1f, 30.0f);
    r.Finish();
    return f;
}

PatchCrush ReadCrush(const Json& j, const std::string& path)
{
    Reader r(j, path);
    PatchCrush c;
    // The range check comes first, so the cast sees at most 16; an absent key gives 0, which is
    // off.
    c.bits = static_cast<int>(r.Number("bits", 0.0f, 1.0f, 16.0f));
    // The cast above would quietly drop a fraction such as 4.5. A value written 8.0 is refused as
    // well, since the parser stores it as floating point.
    if (r.Has("bits") && !r.At("bits").is_number_integer())
        throw PatchError{r.Path("bits"), "expected a whole number of bits, got " + Describe(r.At("bits"))};
    c.rate = r.Number("rate", 0.0f, 100.0f, 44100.0f);
    r.Finish();
    return c;
}

// Shared by the voices and the patch's top level, so both accept the same three keys. It calls no
// Finish because the caller still has keys of its own to read.
void ReadEffects(Reader& r, PatchFilter& filter, float& drive, PatchCrush& crush)
{
    if (r.Has("filter"))
        filter = ReadFilter(r.At("filter"), r.Path("filter"));
    drive = r.Number("drive", 0.0f, 0.0f, 50.0f);
    if (r.Has("crush"))
        crush = ReadCrush(r.At("crush"), r.Path("crush"));
}

PatchVoice ReadVoice(const Json& j, const std::string& path)
{
    Reader r(j, path);
    PatchVoice v;
    // The list follows the order of Waveform, because the index is cast straight to it; -1 marks a
    // missing wave.
    const int wave = r.Choice("wave", -1, {"sine", "square", "saw", "triangle", "noise"});
    if (wave < 0)
        throw PatchError{r.Path("wave"), "missing (sine, square, saw, triangle or noise)"};
    v.wave = static_cast<Waveform>(wave);
    const bool noise = v.wave == Waveform::Noise;

    v.offset = r.Number("offset", v.offset, 0.0f, MAXT);
    v.duration = r.Number("duration", v.duration, 0.0005f, MAXT);
    // Noise defaults to 0, meaning white noise, and may go up to 44100 because the value is a hold
    // rate there and not a pitch.
    v.freq = r.Frequency("freq", noise ? 0.0f : v.freq, noise ? 0.0f : 1.0f, noise ? 44100.0f : 20000.0f);
    v.freqEnd = r.Frequency("freqEnd", v.freqEnd, 1.0f, noise ? 44100.0f : 20000.0f);
    v.bend = r.Number("bend", v.bend, -96.0f, 96.0f);
    if (r.Has("notes")) {
        const Json& notes = r.At("notes");
        if (!notes.is_array() || notes.empty() || notes.size() > 64)
            throw PatchError{r.Path("notes"), "expected a list of 1 to 64 frequencies or note names, got " + Describe(notes)};
        // Each note supplies its own start frequency, so a single freq or freqEnd would have
        // nothing to apply to.
        if (r.Has("freq") || r.Has("freqEnd"))
            throw PatchError{r.Path(r.Has("freq") ? "freq" : "freqEnd"), "not allowed with notes (use bend for a sweep)"};
        for (size_t i = 0; i < notes.size(); ++i)
            v.notes.push_back(Reader::CheckFrequency(notes[i], r.Path("notes") + "[" + std::to_string(i) + "]", 1.0f, 20000.0f));
        v.noteStep = r.Number("noteStep", v.noteStep, 0.0f, MAXT);
    } else if (r.Has("noteStep")) {
        throw PatchError{r.Path("noteStep"), "only allowed with notes"};
    }
    // RenderNote lets a bend other than 0 replace freqEnd, so accepting both would drop one of
    // them silently.
    if (r.Has("freqEnd") && r.Has("bend"))
        throw PatchError{r.Path("bend"), "give either freqEnd or bend, not both"};
    // An exponential sweep divides by the start frequency; starting from 0 it would multiply zero
    // by infinity and fill the voice with NaN.
    if (noise && v.freq <= 0.0f && (r.Has("freqEnd") || v.bend != 0.0f))
        throw PatchError{r.Path(r.Has("bend") ? "bend" : "freqEnd"), "white noise has no pitch to sweep (set freq for sample-and-hold noise)"};
    v.sweepTime = r.Number("sweepTime", v.sweepTime, 0.0005f, MAXT);
    v.sweepCurve = static_cast<SweepCurve>(r.Choice("sweepCurve", 0, {"exp", "linear"}));
    v.duty = r.Number("duty", v.duty, 0.01f, 0.99f);

    // These fallbacks apply once the object is present, so an empty "vibrato" gives 5 Hz at a
    // quarter semitone, while leaving it out keeps the depth at 0 and the effect off.
    if (r.Has("vibrato")) {
        Reader vr(r.At("vibrato"), r.Path("vibrato"));
        v.vibratoRate = vr.Number("rate", 5.0f, 0.01f, 50.0f);
        v.vibratoDepth = vr.Number("depth", 0.25f, 0.0f, 12.0f);
        v.vibratoDelay = vr.Number("delay", 0.0f, 0.0f, MAXT);
        vr.Finish();
    }
    // As with vibrato, an empty "fm" switches the effect on, here with ratio 1 and index 1; a
    // missing indexEnd stays negative and the index holds constant.
    if (r.Has("fm")) {
        Reader fr(r.At("fm"), r.Path("fm"));
        v.fmRatio = fr.Number("ratio", 1.0f, 0.01f, 32.0f);
        v.fmIndex = fr.Number("index", 1.0f, 0.0f, 50.0f);
        v.fmIndexEnd = fr.Number("indexEnd", -1.0f, 0.0f, 50.0f);
        fr.Finish();
    }
    if (r.Has("env")) {
        Reader er(r.At("env"), r.Path("env"));
        v.env.attack = er.Number("attack", v.env.attack, 0.0f, MAXT);
        v.env.decay = er.Number("decay", v.env.decay, 0.0f, MAXT);
        v.env.sustain = er.Number("sustain", v.env.sustain, 0.0f, 1.0f);
        v.env.release = er.Number("release", v.env.release, 0.0f, MAXT);
        v.env.curve = er.Number("curve", v.env.curve, 0.1f, 10.0f);
        er.Finish();
    }
    v.gain = r.Number("gain", v.gain, 0.0f, 4.0f);
    ReadEffects(r, v.filter, v.drive, v.crush);
    r.Finish();
    return v;
}

void ReadPatch(const Json& j, SoundPatch& p)
{
    Reader r(j, "");
    // Read before gain, whose upper limit depends on it: a peak level stops at 1, a plain factor
    // at 4.
    p.normalize = r.Bool("normalize", p.normalize);
    p.gain = r.Number("gain", p.gain, 0.0f, p.normalize ? 1.0f : 4.0f);
    p.length = r.Number("length", p.length, 0.001f, MAXT);
    if (r.Has("seed")) {
        const Json& s = r.At("seed");
        // Tested as 64 bits so that a value past the 32-bit range is refused here and not wrapped
        // by the cast.
        if (!s.is_number_integer() || s.get<int64_t>() < 0 || s.get<int64_t>() > 0xFFFFFFFFll)
            throw PatchError{"seed", "expected a whole number from 0 to 4294967295, got " + Describe(s)};
        p.seed = static_cast<uint32_t>(s.get<int64_t>());
    }
    ReadEffects(r, p.filter, p.drive, p.crush);
    if (!r.Has("voices"))
        throw PatchError{"voices", "missing (a list of at least one voice)"};
    const Json& voices = r.At("voices");
    if (!voices.is_array() || voices.empty() || voices.size() > 64)
        throw PatchError{"voices", "expected a list of 1 to 64 voices, got " + Describe(voices)};
    // The index goes into the path, so an error in the third voice reads "voices[2]...".
    for (size_t i = 0; i < voices.size(); ++i)
        p.voices.push_back(ReadVoice(voices[i], "voices[" + std::to_string(i) + "]"));
    r.Finish();
}

} // namespace

bool SoundPatch::Parse(std::string_view text, std::string_view fileName, SoundPatch& out, std::string& error)
{
    const std::string file(fileName);
    Json j;
    eng::JsonOptions options;
    options.comments = true;
    if (std::string what; !eng::ParseJson(text, j, what, options)) {
        error = file + ": invalid JSON (" + what + ")";
        return false;
    }
    SoundPatch patch;
    try {
        ReadPatch(j, patch);
    } catch (const PatchError& e) {
        error = file + ": " + e.field + ": " + e.problem;
        return false;
    }
    out = std::move(patch);
    error.clear();
    return true;
}

float SoundPatch::NaturalLength() const
{
    float end = 0.0f;
    for (const PatchVoice& v : voices) {
        // A voice without notes still sounds once. With offset 0.1, three notes 0.1 apart,
        // duration 0.2 and release 0.02, the end is 0.1 + 0.2 + 0.2 + 0.02 = 0.52 seconds.
        const size_t n = v.notes.empty() ? 1 : v.notes.size();
        end = std::max(end, v.offset + static_cast<float>(n - 1) * v.noteStep + v.duration + v.env.release);
    }
    return end;
}

float SoundPatch::RenderLength() const
{
    // The cap matters even for valid fields, since 64 notes at long steps can reach far past it.
    return std::min(length > 0.0f ? length : NaturalLength(), MAX_LENGTH);
}

float NoteFrequency(std::string_view note)
{
    static constexpr int SEMITONE[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (note.size() < 2)
        return -1.0f;
    const char letter = note[0];
    if (letter < 'A' || letter > 'G')
        return -1.0f;
    // May leave the range 0 to 11 after an accidental, which the sum below absorbs: "Cb4" is 60 -
    // 1 = 59, the same as "B3".
    int semitone = SEMITONE[letter - 'A'];
    size_t i = 1;
    if (note[i] == '#') {
        ++semitone;
        ++i;
    } else if (note[i] == 'b') {
        --semitone;
        ++i;
    }
    // Just one digit may remain. The length is tested first, so "A#" is refused without reading
    // past its end, and "C10" is refused too.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '9')
        return -1.0f;
    const int octave = note[i] - '0';
    // "A4" gives 12 * 5 + 9 = 69, the reference for 440 Hz; "A5" gives 81, twelve semitones up, so
    // 880 Hz.
    const int midi = 12 * (octave + 1) + semitone;
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

} // namespace eng
