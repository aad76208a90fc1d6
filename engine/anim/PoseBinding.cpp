/*
 * Blends weighted clip samples into part transforms through flat lists of channels. Bind turns
 * track paths and curves into channel indices, and clips that move the same part share its
 * channel, so their samples meet in one weighted sum. A pose clears the sums with Begin, collects
 * samples with Add and AddSnapshot, and applies them with Write. Reset must come before the first
 * Bind, since paths are looked up below the root, and both Reset and Rebind make earlier binding
 * indices stale.
 */
#include "engine/anim/PoseBinding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace eng {

void PoseBinding::Reset(Transform& root)
{
    m_root = root.GetHandle();
    m_channels.clear();
    m_curves.clear();
    m_clips.clear();
}

Transform* PoseBinding::Root() const { return static_cast<Transform*>(Object::Resolve(m_root)); }

Transform* PoseBinding::FindPart(const std::string& path) const
{
    Transform* root = Root();
    if (!root)
        return nullptr;
    return path.empty() ? root : root->Find(path);
}

// An unchanged part returns early with its rest pose kept; capturing again would take whatever
// animated pose it is in as rest. A part that is not found gets an empty handle, which Add tests
// for, and counts as new if it appears later.
void PoseBinding::ResolveChannel(Channel& c)
{
    Transform* t = FindPart(c.path);
    const Handle h = t ? t->GetHandle() : Handle{};
    if (h == c.target)
        return;
    c.target = h;
    if (t) { // a new part: its current pose is its rest pose
        c.restPos = t->localPosition();
        c.restRot = t->localRotation();
        c.restScale = t->localScale();
    }
}

// Without a property the curve's own name selects the setter. With no setter Write still computes
// the value, and CurveValue can read it.
void PoseBinding::ResolveCurve(CurveChannel& c)
{
    Transform* t = FindPart(c.path);
    c.target = t ? t->gameObject().GetHandle() : Handle{};
    c.setter = AnimatedProperties::Find(c.property.empty() ? c.name : c.property);
}

void PoseBinding::Rebind()
{
    // Channels and curves stay in place, so their indices survive; only the clips have to go
    // through Bind again.
    m_clips.clear();
    for (Channel& c : m_channels)
        ResolveChannel(c);
    for (CurveChannel& c : m_curves)
        ResolveCurve(c);
}

int PoseBinding::ChannelFor(const std::string& path)
{
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].path == path)
            return static_cast<int>(i);
    Channel& c = m_channels.emplace_back();
    c.path = path;
    ResolveChannel(c);
    return static_cast<int>(m_channels.size()) - 1;
}

// All three fields identify a curve, so one name can own several channels; FindCurve then returns
// the first.
int PoseBinding::CurveFor(const FloatCurve& curve)
{
    for (size_t i = 0; i < m_curves.size(); ++i)
        if (m_curves[i].name == curve.name && m_curves[i].path == curve.path && m_curves[i].property == curve.property)
            return static_cast<int>(i);
    CurveChannel& c = m_curves.emplace_back();
    c.name = curve.name;
    c.path = curve.path;
    c.property = curve.property;
    ResolveCurve(c);
    return static_cast<int>(m_curves.size()) - 1;
}

// Indices are stored in the order of the clip's tracks and curves, which Add relies on to pair
// them up again. A null clip gives -1, which Add ignores.
int PoseBinding::Bind(const ClipPtr& clip)
{
    if (!clip)
        return -1;
    for (size_t i = 0; i < m_clips.size(); ++i)
        if (m_clips[i].clip == clip)
            return static_cast<int>(i);
    ClipBinding b;
    b.clip = clip;
    b.tracks.reserve(clip->m_tracks.size());
    for (const TransformTrack& t : clip->m_tracks)
        b.tracks.push_back(ChannelFor(t.path));
    for (const FloatCurve& c : clip->m_curves)
        b.curves.push_back(CurveFor(c));
    m_clips.push_back(std::move(b));
    return static_cast<int>(m_clips.size()) - 1;
}

int PoseBinding::FindCurve(std::string_view name) const
{
    for (size_t i = 0; i < m_curves.size(); ++i)
        if (m_curves[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void PoseBinding::Begin()
{
    for (Channel& c : m_channels) {
        c.pos = glm::vec3(0.0f);
        c.rot = glm::vec4(0.0f);
        c.scale = glm::vec3(0.0f);
        c.wPos = c.wRot = c.wScale = 0.0f;
    }
    for (CurveChannel& c : m_curves)
        c.acc = c.weight = 0.0f;
}

// The first sample is compared with the rest rotation, later ones with the running sum. For
// example, q and -q at weight 0.5 each would add up to zero; with the flip they give one
// full-length rotation. The sum is not normalised until Write.
void PoseBinding::AddRotation(Channel& c, glm::quat q, float w)
{
    // Quaternions q and -q are the same rotation; keep every sample in one hemisphere
    // so that the weighted sum does not cancel out.
    const glm::vec4 ref = c.wRot > 0.0f ? c.rot : glm::vec4(c.restRot.x, c.restRot.y, c.restRot.z, c.restRot.w);
    glm::vec4 v(q.x, q.y, q.z, q.w);
    if (glm::dot(v, ref) < 0.0f)
        v = -v;
    c.rot += v * w;
    c.wRot += w;
}

// Position, rotation and scale carry separate weights, because a track may lack some of them. If a
// clip at 0.3 moves a position and one at 0.7 does not, wPos ends at 0.3 and Write takes the other
// 0.7 from the rest position.
void PoseBinding::Add(int binding, float clipTime, float weight)
{
    if (binding < 0 || weight <= 0.0f)
        return;
    const ClipBinding& b = m_clips[binding];
    const AnimationClip& clip = *b.clip;
    for (size_t i = 0; i < clip.m_tracks.size(); ++i) {
        Channel& c = m_channels[b.tracks[i]];
        // Catches only parts that were not found at bind time; one destroyed later still has a
        // non-zero generation and is noticed by Write.
        if (c.target.generation == 0)
            continue; // the part is missing
        const TransformTrack& t = clip.m_tracks[i];
        if (!t.position.empty()) {
            c.pos += AnimationClip::Sample(t.position, clipTime) * weight;
            c.wPos += weight;
        }
        if (t.HasRotation())
            AddRotation(c, AnimationClip::SampleRotation(t, clipTime), weight);
        if (!t.scale.empty()) {
            c.scale += AnimationClip::Sample(t.scale, clipTime) * weight;
            c.wScale += weight;
        }
    }
    for (size_t i = 0; i < clip.m_curves.size(); ++i) {
        // Curves are summed even when their target is missing, since the value can also be read
        // through CurveValue.
        CurveChannel& c = m_curves[b.curves[i]];
        c.acc += AnimationClip::Sample(clip.m_curves[i].keys, clipTime) * weight;
        c.weight += weight;
    }
}

// Copies what the last Write put out, so it has to run before the next one. The mask carries over
// which components were really written.
void PoseBinding::CaptureSnapshot()
{
    for (Channel& c : m_channels) {
        c.snapPos = c.outPos;
        c.snapRot = c.outRot;
        c.snapScale = c.outScale;
        c.snapMask = c.outMask;
    }
}

void PoseBinding::AddSnapshot(float weight)
{
    if (weight <= 0.0f)
        return;
    for (Channel& c : m_channels) {
        if (c.snapMask & POS) {
            c.pos += c.snapPos * weight;
            c.wPos += weight;
        }
        if (c.snapMask & ROT)
            AddRotation(c, c.snapRot, weight);
        if (c.snapMask & SCALE) {
            c.scale += c.snapScale * weight;
            c.wScale += weight;
        }
    }
}

bool PoseBinding::Write()
{
    bool intact = true;
    for (Channel& c : m_channels) {
        // Cleared before the early exits, so a skipped part cannot leave an old pose for
        // CaptureSnapshot.
        c.outMask = 0;
        // A part that no sample touched keeps its present pose; it is not moved back to rest.
        if (c.wPos <= 0.0f && c.wRot <= 0.0f && c.wScale <= 0.0f)
            continue;
        auto* t = static_cast<Transform*>(Object::Resolve(c.target));
        if (!t) {
            intact = false;
            continue;
        }
        if (c.wPos > 0.0f) {
            // With weight 0.25, a sample x of 8 and a rest x of 4, pos is 2 and the result is 2 +
            // 4 × 0.75 = 5. Weights above 1 are averaged instead.
            glm::vec3 p = c.wPos < 1.0f ? c.pos + c.restPos * (1.0f - c.wPos) : c.pos / c.wPos;
            if (p != t->localPosition())
                t->SetLocalPosition(p);
            c.outPos = p;
            c.outMask |= POS;
        }
        if (c.wRot > 0.0f) {
            if (c.wRot < 1.0f) {
                AddRotation(c, c.restRot, 1.0f - c.wRot);
            }
            const float len2 = glm::dot(c.rot, c.rot);
            // A weighted sum of unit quaternions is generally not of unit length, so it is
            // rescaled; one too short to have a direction falls back to rest. glm::quat takes w
            // first, while rot stores it last.
            glm::quat q = len2 > 1e-12f ? glm::quat(c.rot.w, c.rot.x, c.rot.y, c.rot.z) / std::sqrt(len2) : c.restRot;
            if (q != t->localRotation())
                t->SetLocalRotation(q);
            c.outRot = t->localRotation();
            c.outMask |= ROT;
        }
        if (c.wScale > 0.0f) {
            glm::vec3 s = c.wScale < 1.0f ? c.scale + c.restScale * (1.0f - c.wScale) : c.scale / c.wScale;
            if (s != t->localScale())
                t->SetLocalScale(s);
            c.outScale = s;
            c.outMask |= SCALE;
        }
    }
    for (CurveChannel& c : m_curves) {
        c.sampled = c.weight > 0.0f;
        if (!c.sampled)
            continue;
        // An average with no rest value mixed in: a curve at 10 with weight 0.25 sums to 2.5 and
        // gives 10. An unsampled curve keeps its last value.
        c.value = c.acc / c.weight;
        if (c.setter)
            if (auto* go = static_cast<GameObject*>(Object::Resolve(c.target)))
                c.setter(*go, c.value);
    }
    return intact;
}

} // namespace eng
