/*
 * Turns a JSON document, or a series of Add calls, into a list of states that refer to parameters
 * and to other states by index. Parsing runs in a fixed order: parameters first, since blends look
 * theirs up by name, then states, then exit targets, then the default state. The read helpers
 * return false at the first problem and leave the message in the Reader; Parse then gives back
 * nullptr with that text. Load wraps Parse with a file lookup and a cache that remembers failures
 * as well as controllers.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimJson.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <map>

namespace eng {
namespace {

using animjson::json;
using animjson::Reader;

// Keyed by resolved file path, or by asset name when no file was found. A null value is a
// remembered failure, so finding a key does not mean there is a controller.
std::map<std::string, ControllerPtr, std::less<>>& Cache()
{
    static std::map<std::string, ControllerPtr, std::less<>> cache;
    return cache;
}

// A clip that does not load fails the whole controller, so no state read from a file holds a null
// clip. ReadState relies on this when it asks the first clip for its loop flag.
bool ReadClip(Reader& r, const json& j, const std::string& where, ClipPtr& out)
{
    std::string name;
    if (!r.Text(j, where, name))
        return false;
    out = AnimationClip::Load(name);
    return out || r.Fail(where, "clip \"" + name + "\" could not be loaded");
}

// Fills the blend parameter and motions of s. The parameter must already be in c: unlike
// AddBlendState, a file cannot introduce one just by using it, so a misspelt name is an error.
bool ReadBlend(Reader& r, const json& j, const std::string& where, const AnimatorController& c, AnimatorStateDef& s)
{
    if (!r.Object(j, where) || !r.Keys(j, where, {"parameter", "motions"}))
        return false;
    auto param = j.find("parameter");
    auto motions = j.find("motions");
    if (param == j.end() || motions == j.end())
        return r.Fail(where, "a blend needs \"parameter\" and \"motions\"");
    std::string name;
    if (!r.Text(*param, Reader::Join(where, "parameter"), name))
        return false;
    s.blendParameter = c.FindParameter(name);
    if (s.blendParameter < 0)
        return r.Fail(Reader::Join(where, "parameter"), "unknown parameter \"" + name + "\" (declare it in \"parameters\")");
    const std::string mw = Reader::Join(where, "motions");
    if (!r.Array(*motions, mw))
        return false;
    if (motions->empty())
        return r.Fail(mw, "a blend needs at least one motion");
    for (size_t i = 0; i < motions->size(); ++i) {
        const json& m = (*motions)[i];
        const std::string at = Reader::Index(mw, i);
        if (!r.Object(m, at) || !r.Keys(m, at, {"clip", "threshold"}))
            return false;
        BlendMotion bm;
        auto clip = m.find("clip");
        if (clip == m.end())
            return r.Fail(at, "a motion needs a \"clip\"");
        if (!ReadClip(r, *clip, Reader::Join(at, "clip"), bm.clip))
            return false;
        // Without this key the motion keeps threshold 0, the BlendMotion default.
        if (auto t = m.find("threshold"); t != m.end() && !r.Number(*t, Reader::Join(at, "threshold"), bm.threshold))
            return false;
        s.motions.push_back(std::move(bm));
    }
    // Files may list motions in any order: thresholds 1, 0, 0.5 become 0, 0.5, 1. The stable sort
    // keeps equal thresholds in file order. The motion that ends up first also supplies the
    // state's default loop flag.
    std::stable_sort(s.motions.begin(), s.motions.end(),
                     [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
    return true;
}

// An exit whose target is still only a name. It holds the state's index and not a pointer, because
// m_states can reallocate as later states are added; where is the field path for the error
// message.
struct PendingExit {
    size_t state;
    std::string target;
    std::string where;
};

// Keys left out keep the AnimatorExit defaults: exitTime 1, duration 0, not fixed. The target goes
// out as text, and e.target stays -1 until Parse resolves it.
bool ReadExit(Reader& r, const json& j, const std::string& where, AnimatorExit& e, std::string& target)
{
    if (!r.Object(j, where) || !r.Keys(j, where, {"to", "exitTime", "duration", "fixedDuration"}))
        return false;
    auto to = j.find("to");
    if (to == j.end())
        return r.Fail(where, "an exit needs \"to\"");
    if (!r.Text(*to, Reader::Join(where, "to"), target))
        return false;
    if (auto it = j.find("exitTime"); it != j.end() && !r.Number(*it, Reader::Join(where, "exitTime"), e.exitTime))
        return false;
    if (auto it = j.find("duration"); it != j.end() && !r.Number(*it, Reader::Join(where, "duration"), e.duration))
        return false;
    if (auto it = j.find("fixedDuration"); it != j.end() && !r.Bool(*it, Reader::Join(where, "fixedDuration"), e.fixedDuration))
        return false;
    if (e.exitTime < 0.0f)
        return r.Fail(Reader::Join(where, "exitTime"), "must not be negative");
    if (e.duration < 0.0f)
        return r.Fail(Reader::Join(where, "duration"), "must not be negative");
    return true;
}

bool ReadState(Reader& r, const json& j, const std::string& where, AnimatorController& c, std::vector<PendingExit>& exits)
{
    if (!r.Object(j, where) || !r.Keys(j, where, {"name", "clip", "blend", "speed", "loop", "exit"}))
        return false;
    AnimatorStateDef s;
    auto name = j.find("name");
    if (name == j.end())
        return r.Fail(where, "a state needs a \"name\"");
    if (!r.Text(*name, Reader::Join(where, "name"), s.name))
        return false;
    if (s.name.empty())
        return r.Fail(Reader::Join(where, "name"), "must not be empty");
    // s is not in the list yet, so a match here is an earlier state. Names must be unique because
    // exits and the default state are found by name.
    if (c.FindState(s.name) >= 0)
        return r.Fail(Reader::Join(where, "name"), "state \"" + s.name + "\" is declared twice");
    const bool hasClip = j.contains("clip");
    // Equal flags mean both keys or neither, and both cases are rejected.
    if (hasClip == j.contains("blend"))
        return r.Fail(where, "a state needs exactly one of \"clip\" and \"blend\"");
    if (hasClip) {
        BlendMotion m;
        if (!ReadClip(r, j["clip"], Reader::Join(where, "clip"), m.clip))
            return false;
        s.motions.push_back(std::move(m));
    } else if (!ReadBlend(r, j["blend"], Reader::Join(where, "blend"), c, s)) {
        return false;
    }
    // The default comes from the first motion, which after sorting has the lowest threshold; a
    // "loop" key below overrides it. Neither front() nor its clip can be missing here, since an
    // empty blend and a failed clip have already returned.
    s.loop = s.motions.front().clip->isLooping();
    if (auto it = j.find("speed"); it != j.end() && !r.Number(*it, Reader::Join(where, "speed"), s.speed))
        return false;
    if (auto it = j.find("loop"); it != j.end() && !r.Bool(*it, Reader::Join(where, "loop"), s.loop))
        return false;
    if (auto it = j.find("exit"); it != j.end()) {
        std::string target;
        const std::string at = Reader::Join(where, "exit");
        if (!ReadExit(r, *it, at, s.exit, target))
            return false;
        // The current size is the index s gets from the push_back below, so nothing may be added
        // to m_states between the two.
        exits.push_back({c.m_states.size(), target, Reader::Join(at, "to")});
    }
    c.m_states.push_back(std::move(s));
    return true;
}

} // namespace

int AnimatorController::FindState(std::string_view name) const
{
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const
{
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Declaring a name again changes its default value and keeps its index, so blend states that
// already store the index stay valid.
int AnimatorController::AddParameter(std::string name, float defaultValue)
{
    if (const int existing = FindParameter(name); existing >= 0) {
        m_parameters[existing].defaultValue = defaultValue;
        return existing;
    }
    m_parameters.push_back({std::move(name), defaultValue});
    return static_cast<int>(m_parameters.size()) - 1;
}

int AnimatorController::AddState(std::string name, ClipPtr clip, float speed)
{
    AnimatorStateDef s;
    s.name = std::move(name);
    // Read before clip is moved into the motion below. A null clip is accepted and gives a state
    // that does not loop.
    s.loop = clip && clip->isLooping();
    s.speed = speed;
    s.motions.push_back({std::move(clip), 0.0f});
    m_states.push_back(std::move(s));
    return static_cast<int>(m_states.size()) - 1;
}

int AnimatorController::AddBlendState(std::string name, std::string_view parameter, std::vector<BlendMotion> motions, float speed)
{
    AnimatorStateDef s;
    s.name = std::move(name);
    s.blendParameter = FindParameter(parameter);
    // An undeclared parameter is added here with default 0.
    if (s.blendParameter < 0)
        s.blendParameter = AddParameter(std::string(parameter));
    // Gives the ascending order that AnimatorStateDef promises for a blend, so callers may pass
    // motions in any order.
    std::stable_sort(motions.begin(), motions.end(), [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
    s.motions = std::move(motions);
    s.loop = !s.motions.empty() && s.motions.front().clip && s.motions.front().clip->isLooping();
    s.speed = speed;
    m_states.push_back(std::move(s));
    return static_cast<int>(m_states.size()) - 1;
}

// Both states must have been added before. Negative times are raised to 0 here, whereas ReadExit
// rejects them: an exitTime of -0.5 is stored as 0. A second call for the same state replaces its
// exit.
bool AnimatorController::SetExit(std::string_view state, std::string_view target, float exitTime, float duration, bool fixedDuration)
{
    const int from = FindState(state);
    const int to = FindState(target);
    if (from < 0 || to < 0)
        return false;
    m_states[from].exit = AnimatorExit{to, std::max(0.0f, exitTime), std::max(0.0f, duration), fixedDuration};
    return true;
}

ControllerPtr AnimatorController::Parse(std::string_view text, const std::string& fileName, std::string& error)
{
    Reader r(fileName);
    json doc;
    auto c = std::make_shared<AnimatorController>();
    // "anims/controllers/player.json" ends up as "player". Without a slash find_last_of returns
    // npos, and npos + 1 wraps to 0, so the whole name is kept.
    c->m_name = fileName.substr(fileName.find_last_of('/') + 1);
    if (c->m_name.size() > 5 && c->m_name.compare(c->m_name.size() - 5, 5, ".json") == 0)
        c->m_name.resize(c->m_name.size() - 5);
    std::vector<PendingExit> exits;
    // The later steps are guarded by ok, so after the first failure nothing more is read and that
    // failure is the one reported.
    bool ok = r.Parse(text, doc) && r.Keys(doc, "", {"defaultState", "parameters", "states"});
    if (ok)
        if (auto it = doc.find("parameters"); it != doc.end()) {
            ok = r.Object(*it, "parameters");
            for (auto p = it->begin(); ok && p != it->end(); ++p) {
                float v = 0.0f;
                ok = r.Number(p.value(), "parameters." + p.key(), v);
                if (ok)
                    c->AddParameter(p.key(), v);
            }
        }
    if (ok) {
        auto states = doc.find("states");
        if (states == doc.end())
            ok = r.Fail("", "a controller needs \"states\"");
        else
            ok = r.Array(*states, "states") && (!states->empty() || r.Fail("states", "a controller needs at least one state"));
        for (size_t i = 0; ok && i < states->size(); ++i)
            ok = ReadState(r, (*states)[i], Reader::Index("states", i), *c, exits);
    }
    // A second pass once all states exist, so an exit may name a state declared further down, or
    // its own state.
    for (size_t i = 0; ok && i < exits.size(); ++i) {
        const int target = c->FindState(exits[i].target);
        if (target < 0)
            ok = r.Fail(exits[i].where, "unknown state \"" + exits[i].target + "\"");
        else
            c->m_states[exits[i].state].exit.target = target;
    }
    // Without this key m_defaultState stays 0, the first state, which exists because an empty list
    // was rejected above.
    if (ok)
        if (auto it = doc.find("defaultState"); it != doc.end()) {
            std::string name;
            ok = r.Text(*it, "defaultState", name);
            if (ok) {
                c->m_defaultState = c->FindState(name);
                if (c->m_defaultState < 0)
                    ok = r.Fail("defaultState", "unknown state \"" + name + "\"");
            }
        }
    if (!ok) {
        error = r.error();
        return nullptr;
    }
    return c;
}

ControllerPtr AnimatorController::Load(std::string_view name)
{
    const std::string asset = "anims/controllers/" + std::string(name);
    const auto file = Resources::Resolve(asset, {".json"});
    // Names that resolve to the same file share one entry and one controller.
    const std::string key = file ? *file : asset;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    ControllerPtr c;
    if (!file) {
        Log::Error("animator controller \"" + std::string(name) + "\" not found (" + asset + ".json under " +
                   Resources::AssetDir() + ")");
    } else if (const auto text = ReadFile(*file); !text) {
        Log::Error(asset + ".json: cannot be read");
    } else {
        std::string error;
        c = Parse(*text, asset + ".json", error);
        if (!c)
            Log::Error(error);
    }
    // nullptr is stored too. A broken file is then neither read nor logged again, even after it is
    // corrected, until ClearCache.
    cache[key] = c;
    return c;
}

// Drops only the cache's own references. Animators keep the controller they hold, and the next
// Load builds a new object from the file.
void AnimatorController::ClearCache() { Cache().clear(); }

} // namespace eng
