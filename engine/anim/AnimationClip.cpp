/*
 * Builds animation clips, from JSON text or key by key, and samples them at a given time. Load
 * finds the file, calls Parse and caches the outcome; Parse reads tracks and curves through a
 * Reader and ends with Finish. Clips built with the Add methods need Finish after their last key,
 * because sampling relies on sorted keys and on the rotation arcs prepared there. The Sample
 * overloads share one scheme: find the key pair around the time, blend it, and hold the first or
 * last key outside the range.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/anim/AnimJson.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace eng {
namespace {

template <class K> bool ByTime(const K& a, const K& b) { return a.time < b.time; }

// Index of the first key after time (keys ascending, at least two keys).
template <class K> size_t Upper(const std::vector<K>& keys, float time)
{
    // The search is for a key strictly after time, so a key exactly at time becomes the start of
    // the pair, not its end.
    return static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), time,
                                                [](float t, const K& k) { return t < k.time; }) -
                               keys.begin());
}

// The sort is stable because two keys at the same time make a jump, and their order decides its
// direction. With keys (0, 0), (1, 5) and (1, 9), the value climbs towards 5 before time 1 and is
// 9 from time 1 on.
template <class K> void SortKeys(std::vector<K>& keys) { std::stable_sort(keys.begin(), keys.end(), ByTime<K>); }

template <class K> float LastTime(const std::vector<K>& keys) { return keys.empty() ? 0.0f : keys.back().time; }

// "anims/ui/Pop.json" becomes "Pop". Without a slash, find_last_of gives npos, and npos + 1 wraps
// to 0, so the whole name is taken. A bare ".json" is kept, since cutting it would leave an empty
// name.
std::string DefaultName(const std::string& fileName)
{
    std::string base = fileName.substr(fileName.find_last_of('/') + 1);
    if (base.size() > 5 && base.compare(base.size() - 5, 5, ".json") == 0)
        base.resize(base.size() - 5);
    return base;
}

using animjson::json;
using animjson::Reader;

// Keys "[t, a, b, ...]" with n values each; times must not go backwards.
template <class Store>
bool ReadKeys(Reader& r, const json& j, const std::string& where, size_t n, const char* shape, Store store)
{
    if (!r.Array(j, where))
        return false;
    // Lies below every permitted time, so the first key passes the order test. Equal times pass as
    // well, which allows jumps.
    float previous = -1.0f;
    for (size_t i = 0; i < j.size(); ++i) {
        // Room for the time and four values, so n must not exceed 4.
        float v[5] = {0, 0, 0, 0, 0};
        const std::string at = Reader::Index(where, i);
        if (!r.Numbers(j[i], at, v, n + 1, shape))
            return false;
        if (v[0] < 0.0f)
            return r.Fail(at, "a key time must not be negative");
        if (v[0] < previous)
            return r.Fail(at, "keys must be in time order");
        previous = v[0];
        // A store that refuses a key must have reported the reason through the Reader, as the
        // rotation one does.
        if (!store(v, at))
            return false;
    }
    return true;
}

bool ReadTrack(Reader& r, const json& j, const std::string& where, TransformTrack& t)
{
    if (!r.Object(j, where) || !r.Keys(j, where, {"path", "position", "rotation", "euler", "scale"}))
        return false;
    if (auto it = j.find("path"); it != j.end() && !r.Text(*it, Reader::Join(where, "path"), t.path))
        return false;
    // SampleRotation uses only one of the two, so the other would be ignored without a word.
    if (j.contains("rotation") && j.contains("euler"))
        return r.Fail(where, "give either \"rotation\" (quaternions) or \"euler\" (degrees), not both");
    if (auto it = j.find("position"); it != j.end())
        if (!ReadKeys(r, *it, Reader::Join(where, "position"), 3, "[time, x, y, z]", [&](const float* v, const std::string&) {
                t.position.push_back({v[0], {v[1], v[2], v[3]}});
                return true;
            }))
            return false;
    if (auto it = j.find("euler"); it != j.end())
        if (!ReadKeys(r, *it, Reader::Join(where, "euler"), 3, "[time, x, y, z] in degrees", [&](const float* v, const std::string&) {
                t.euler.push_back({v[0], {v[1], v[2], v[3]}});
                return true;
            }))
            return false;
    if (auto it = j.find("rotation"); it != j.end())
        if (!ReadKeys(r, *it, Reader::Join(where, "rotation"), 4, "[time, x, y, z, w]", [&](const float* v, const std::string& at) {
                // The file order is x, y, z, w, while the constructor takes w first.
                const glm::quat q(v[4], v[1], v[2], v[3]);
                // Tests the squared length before normalize, which would divide by zero.
                if (glm::dot(q, q) < 1e-12f)
                    return r.Fail(at, "a rotation quaternion must not be zero");
                t.rotation.push_back({v[0], glm::normalize(q)});
                return true;
            }))
            return false;
    if (auto it = j.find("scale"); it != j.end())
        if (!ReadKeys(r, *it, Reader::Join(where, "scale"), 3, "[time, x, y, z]", [&](const float* v, const std::string&) {
                t.scale.push_back({v[0], {v[1], v[2], v[3]}});
                return true;
            }))
            return false;
    return true;
}

bool ReadCurve(Reader& r, const json& j, const std::string& where, FloatCurve& c)
{
    if (!r.Object(j, where) || !r.Keys(j, where, {"name", "path", "property", "keys"}))
        return false;
    auto name = j.find("name");
    if (name == j.end())
        return r.Fail(where, "a curve needs a \"name\"");
    if (!r.Text(*name, Reader::Join(where, "name"), c.name))
        return false;
    if (c.name.empty())
        return r.Fail(Reader::Join(where, "name"), "must not be empty");
    if (auto it = j.find("path"); it != j.end() && !r.Text(*it, Reader::Join(where, "path"), c.path))
        return false;
    if (auto it = j.find("property"); it != j.end() && !r.Text(*it, Reader::Join(where, "property"), c.property))
        return false;
    auto keys = j.find("keys");
    if (keys == j.end())
        return r.Fail(where, "a curve needs \"keys\"");
    return ReadKeys(r, *keys, Reader::Join(where, "keys"), 1, "[time, value]", [&](const float* v, const std::string&) {
        c.keys.push_back({v[0], v[1]});
        return true;
    });
}

struct CacheEntry {
    ClipPtr clip; // nullptr: the file is missing or broken (already reported)
};
std::map<std::string, CacheEntry, std::less<>>& Cache()
{
    static std::map<std::string, CacheEntry, std::less<>> cache;
    return cache;
}

} // namespace

// Finds the track by path or adds an empty one. The reference holds only until another track is
// added, as emplace_back may move the vector; the Add methods use it at once.
TransformTrack& AnimationClip::Track(std::string_view path)
{
    for (TransformTrack& t : m_tracks)
        if (t.path == path)
            return t;
    TransformTrack& t = m_tracks.emplace_back();
    t.path = std::string(path);
    return t;
}

FloatCurve& AnimationClip::Curve(std::string_view name)
{
    for (FloatCurve& c : m_curves)
        if (c.name == name)
            return c;
    FloatCurve& c = m_curves.emplace_back();
    c.name = std::string(name);
    return c;
}

AnimationClip& AnimationClip::AddPositionKey(std::string_view path, float time, const glm::vec3& v)
{
    Track(path).position.push_back({time, v});
    return *this;
}
AnimationClip& AnimationClip::AddRotationKey(std::string_view path, float time, const glm::quat& q)
{
    // Finish takes the dot product of neighbouring keys as a cosine, which holds only for unit
    // quaternions.
    Track(path).rotation.push_back({time, glm::normalize(q)});
    return *this;
}
AnimationClip& AnimationClip::AddEulerKey(std::string_view path, float time, const glm::vec3& degrees)
{
    Track(path).euler.push_back({time, degrees});
    return *this;
}
AnimationClip& AnimationClip::AddScaleKey(std::string_view path, float time, const glm::vec3& v)
{
    Track(path).scale.push_back({time, v});
    return *this;
}
AnimationClip& AnimationClip::AddCurveKey(std::string_view name, float time, float value)
{
    Curve(name).keys.push_back({time, value});
    return *this;
}

void AnimationClip::Finish()
{
    float last = 0.0f;
    for (TransformTrack& t : m_tracks) {
        SortKeys(t.position);
        SortKeys(t.rotation);
        // Cleared so that a second Finish rebuilds the arcs instead of appending to them.
        t.rotationArcs.clear();
        for (size_t i = 0; i + 1 < t.rotation.size(); ++i) {
            const float d = glm::dot(t.rotation[i].value, t.rotation[i + 1].value);
            // Rounding can push the dot product of two unit quaternions just above 1, where acos
            // gives NaN.
            const float c = std::min(std::fabs(d), 1.0f);
            const float angle = std::acos(c);
            const float sine = std::sin(angle);
            // Entry i describes keys i and i + 1 as angle, cosine, 1 / sine and sign. q and -q are
            // the same rotation, so a negative dot is stored as sign -1 and the blend takes the
            // shorter way. For a 120 degree turn about one axis d is 0.5, which gives an angle of
            // 60 degrees (1.047), 1 / sine 1.155 and sign 1. Nearly equal keys get 0 in place of 1
            // / sine, which marks them for the plain blend.
            t.rotationArcs.emplace_back(angle, c, sine > 1e-6f ? 1.0f / sine : 0.0f, d < 0.0f ? -1.0f : 1.0f);
        }
        SortKeys(t.euler);
        SortKeys(t.scale);
        last = std::max({last, LastTime(t.position), LastTime(t.rotation), LastTime(t.euler), LastTime(t.scale)});
    }
    for (FloatCurve& c : m_curves) {
        SortKeys(c.keys);
        last = std::max(last, LastTime(c.keys));
    }
    // A positive length set beforehand wins, even over later keys. Otherwise, also when the file
    // gives 0, the clip ends at its last key.
    if (m_length <= 0.0f)
        m_length = last;
}

glm::vec3 AnimationClip::Sample(const std::vector<Vec3Key>& keys, float time)
{
    if (keys.size() <= 1)
        return keys.empty() ? glm::vec3(0.0f) : keys.front().value;
    // Beyond this test time lies after the first key, so Upper returns at least 1 and keys[i - 1]
    // exists.
    if (time <= keys.front().time)
        return keys.front().value;
    const size_t i = Upper(keys, time);
    if (i >= keys.size())
        return keys.back().value;
    const Vec3Key& a = keys[i - 1];
    const Vec3Key& b = keys[i];
    const float span = b.time - a.time;
    // The share of the way from a to b: for keys at 1 and 3, time 1.5 gives 0.25.
    const float f = span > 0.0f ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * f;
}

glm::quat AnimationClip::Sample(const std::vector<QuatKey>& keys, float time, const std::vector<glm::vec4>* arcs)
{
    if (keys.size() <= 1)
        return keys.empty() ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : keys.front().value;
    if (time <= keys.front().time)
        return keys.front().value;
    const size_t i = Upper(keys, time);
    if (i >= keys.size())
        return keys.back().value;
    const QuatKey& a = keys[i - 1];
    const QuatKey& b = keys[i];
    const float span = b.time - a.time;
    const float f = span > 0.0f ? (time - a.time) / span : 1.0f;
    // The counts also differ when rotation keys were added after the last Finish; the general
    // Slerp then needs no prepared arcs.
    if (!arcs || arcs->size() + 1 != keys.size())
        return Slerp(a.value, b.value, f);
    // Slerp with the key pair's angle known: sin((1 - f)θ) = sin θ cos fθ − cos θ sin fθ.
    const glm::vec4& arc = (*arcs)[i - 1];
    // Applies the stored sign to b, to match the absolute cosine from which the angle was taken.
    const glm::quat bb = b.value * arc.w;
    if (arc.z == 0.0f) // keys (nearly) equal: a normalised blend is exact enough
        return glm::normalize(a.value * (1.0f - f) + bb * f);
    const float s = std::sin(f * arc.x);
    const float c = std::cos(f * arc.x);
    // Halfway along a 60 degree arc, s is 0.5 and c is 0.866, so wb = 0.5 * 1.155 = 0.577 and wa =
    // 0.866 - 0.5 * 0.577 = 0.577: equal weights, as the middle requires.
    const float wb = s * arc.z;
    const float wa = c - arc.y * wb;
    return a.value * wa + bb * wb;
}

float AnimationClip::Sample(const std::vector<FloatKey>& keys, float time)
{
    if (keys.size() <= 1)
        return keys.empty() ? 0.0f : keys.front().value;
    if (time <= keys.front().time)
        return keys.front().value;
    const size_t i = Upper(keys, time);
    if (i >= keys.size())
        return keys.back().value;
    const FloatKey& a = keys[i - 1];
    const FloatKey& b = keys[i];
    const float span = b.time - a.time;
    return a.value + (b.value - a.value) * (span > 0.0f ? (time - a.time) / span : 1.0f);
}

// Quaternion keys win when a track has both kinds. Euler keys are blended as angles and converted
// afterwards, so keys of 0 and 360 degrees over 2 seconds stand at 90 degrees after 0.5 and make a
// full turn. As quaternions, those two keys would be the same rotation and nothing would move.
glm::quat AnimationClip::SampleRotation(const TransformTrack& track, float time)
{
    if (!track.rotation.empty())
        return Sample(track.rotation, time, &track.rotationArcs);
    if (!track.euler.empty())
        return EulerToQuat(Sample(track.euler, time));
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

ClipPtr AnimationClip::Parse(std::string_view text, const std::string& fileName, std::string& error)
{
    Reader r(fileName);
    json doc;
    auto clip = std::make_shared<AnimationClip>();
    clip->m_name = DefaultName(fileName);
    // Each later step runs only while ok holds, so the first problem ends the reading. Fail
    // returns false, which lets "test || r.Fail(...)" report the problem and clear ok together.
    // The caller's error is written only on failure.
    bool ok = r.Parse(text, doc) && r.Keys(doc, "", {"name", "length", "loop", "tracks", "curves"});
    if (ok)
        if (auto it = doc.find("name"); it != doc.end())
            ok = r.Text(*it, "name", clip->m_name) && (!clip->m_name.empty() || r.Fail("name", "must not be empty"));
    if (ok)
        if (auto it = doc.find("length"); it != doc.end())
            ok = r.Number(*it, "length", clip->m_length) && (clip->m_length >= 0.0f || r.Fail("length", "must not be negative"));
    if (ok)
        if (auto it = doc.find("loop"); it != doc.end())
            ok = r.Bool(*it, "loop", clip->m_loop);
    if (ok)
        if (auto it = doc.find("tracks"); it != doc.end()) {
            ok = r.Array(*it, "tracks");
            for (size_t i = 0; ok && i < it->size(); ++i) {
                TransformTrack t;
                ok = ReadTrack(r, (*it)[i], Reader::Index("tracks", i), t);
                // A path may have one track only; Track() relies on this too, as it stops at the
                // first match.
                if (ok && std::any_of(clip->m_tracks.begin(), clip->m_tracks.end(), [&](const TransformTrack& o) { return o.path == t.path; }))
                    ok = r.Fail(Reader::Index("tracks", i) + ".path", "\"" + t.path + "\" has a track already");
                if (ok)
                    clip->m_tracks.push_back(std::move(t));
            }
        }
    if (ok)
        if (auto it = doc.find("curves"); it != doc.end()) {
            ok = r.Array(*it, "curves");
            for (size_t i = 0; ok && i < it->size(); ++i) {
                FloatCurve c;
                ok = ReadCurve(r, (*it)[i], Reader::Index("curves", i), c);
                if (ok)
                    clip->m_curves.push_back(std::move(c));
            }
        }
    if (!ok) {
        error = r.error();
        return nullptr;
    }
    clip->Finish();
    return clip;
}

ClipPtr AnimationClip::Load(std::string_view assetName)
{
    const std::string asset = "anims/" + std::string(assetName);
    const auto file = Resources::Resolve(asset, {".json"});
    // Keyed by the resolved file, so asset names that lead to the same file share one clip. An
    // asset without a file is cached under its own name.
    const std::string key = file ? *file : asset;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second.clip;
    ClipPtr clip;
    if (!file) {
        Log::Error("animation clip \"" + std::string(assetName) + "\" not found (" + asset + ".json under " +
                   Resources::AssetDir() + ")");
    } else if (const auto text = ReadFile(*file); !text) {
        Log::Error(asset + ".json: cannot be read");
    } else {
        std::string error;
        clip = Parse(*text, asset + ".json", error);
        if (!clip)
            Log::Error(error);
    }
    // Failures are stored as nullptr too, so a broken file is logged once and not at each Load. It
    // is not read again until ClearCache.
    cache[key] = CacheEntry{clip};
    return clip;
}

// Players that hold a ClipPtr keep their clip; the next Load reads the file afresh.
void AnimationClip::ClearCache() { Cache().clear(); }

} // namespace eng
