#pragma once
// AnimationClip: keyframed local positions, rotations and scales of named parts of an
// animated object, plus optional float curves. Parts are addressed by a path of object
// names relative to the animated root ("Hips/LegL/FootL"; "" is the root itself).
// Sampling interpolates linearly between keys (rotations spherically) and holds the
// first and last key outside them. Clips are immutable once shared.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Vec3Key {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};
struct QuatKey {
    float time = 0.0f;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};
struct FloatKey {
    float time = 0.0f;
    float value = 0.0f;
};

// The keys of one part. A rotation comes either from quaternion keys or from Euler
// keys; Euler keys are interpolated angle by angle, so a key pair 0 -> 360 is a full turn.
struct TransformTrack {
    std::string path;
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
    std::vector<Vec3Key> euler; // degrees, applied z, x, y
    std::vector<Vec3Key> scale;
    // Per pair of rotation keys: angle, its cosine, 1 / its sine and the sign that puts
    // the second key on the short way round. Filled by AnimationClip::Finish so that
    // sampling needs no inverse cosine; without it sampling falls back to plain slerp.
    std::vector<glm::vec4> rotationArcs;

    bool HasRotation() const { return !rotation.empty() || !euler.empty(); }
};

// A float channel. Callers read it by name ("alpha"); when a property setter is
// registered under property (or, when that is empty, under name), the sampled value is
// also handed to that setter for the object at path (see AnimatedProperties.h).
struct FloatCurve {
    std::string name;
    std::string path;
    std::string property;
    std::vector<FloatKey> keys;

    const std::string& PropertyName() const { return property.empty() ? name : property; }
};

class AnimationClip;
using ClipPtr = std::shared_ptr<const AnimationClip>;

class AnimationClip {
public:
    std::string m_name;
    float m_length = 0.0f; // seconds; 0 until Finish computes it from the keys
    bool m_loop = false;
    std::vector<TransformTrack> m_tracks;
    std::vector<FloatCurve> m_curves;

    // Building in code (tests, procedural motion). Keys may be added in any order;
    // Finish sorts them and fills in the length when none was set.
    TransformTrack& Track(std::string_view path);
    FloatCurve& Curve(std::string_view name);
    AnimationClip& AddPositionKey(std::string_view path, float time, const glm::vec3& v);
    AnimationClip& AddRotationKey(std::string_view path, float time, const glm::quat& q);
    AnimationClip& AddEulerKey(std::string_view path, float time, const glm::vec3& degrees);
    AnimationClip& AddScaleKey(std::string_view path, float time, const glm::vec3& v);
    AnimationClip& AddCurveKey(std::string_view name, float time, float value);
    void Finish();

    // Seconds; a clip whose keys all sit at time 0 and that names no length lasts 1 s,
    // so that normalised time and cross-fade fractions stay meaningful for poses.
    float length() const { return m_length > 1e-6f ? m_length : 1.0f; }
    const std::string& name() const { return m_name; }
    bool isLooping() const { return m_loop; }

    static glm::vec3 Sample(const std::vector<Vec3Key>& keys, float time);
    static glm::quat Sample(const std::vector<QuatKey>& keys, float time, const std::vector<glm::vec4>* arcs = nullptr);
    static float Sample(const std::vector<FloatKey>& keys, float time);
    // The track's rotation at time; identity when it has none.
    static glm::quat SampleRotation(const TransformTrack& track, float time);

    // "anims/<assetName>.json", loaded once and shared. A missing or broken file gives
    // nullptr and one logged line naming the file and the field (logged once per file).
    static ClipPtr Load(std::string_view assetName);
    // Parses clip text; fileName only names it in messages and gives the default name.
    static ClipPtr Parse(std::string_view text, const std::string& fileName, std::string& error);
    static void ClearCache();
};

} // namespace eng
