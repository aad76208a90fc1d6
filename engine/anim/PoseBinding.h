#pragma once
// PoseBinding: connects clips to the parts of one animated object and blends weighted
// clip samples into their local poses. Parts are looked up by path when a clip is
// bound and then held by handle, so a part destroyed later is skipped, never touched.
// Used by Animator and Animation; nothing here allocates once every clip is bound.
#include "engine/anim/AnimatedProperties.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Transform;

class PoseBinding {
public:
    // Forgets everything; parts will be found below root.
    void Reset(Transform& root);
    // Drops the clip bindings and finds every part again (after the hierarchy or the
    // clip set changed). Parts that are still the same object keep their rest pose.
    void Rebind();
    bool HasRoot() const { return m_root.generation != 0; }

    // Index of the clip's binding, binding it on first use.
    int Bind(const ClipPtr& clip);

    // One pose: Begin, then weighted samples (weights of one pose add up to at most 1;
    // what is missing comes from each part's rest pose), then Write.
    void Begin();
    void Add(int binding, float clipTime, float weight);
    // Weighted sample of the pose last written (remembered by CaptureSnapshot), used to
    // fade out of an interrupted cross-fade without a jump.
    void AddSnapshot(float weight);
    void CaptureSnapshot();
    // Applies the blend to every part some sample touched, and hands curve values to
    // their property setters. False when a bound part has been destroyed meanwhile.
    bool Write();

    // Float curves seen in the bound clips, by channel name.
    int FindCurve(std::string_view name) const;
    int curveCount() const { return static_cast<int>(m_curves.size()); }
    const std::string& CurveName(int i) const { return m_curves[i].name; }
    float CurveValue(int i) const { return m_curves[i].value; }
    // Whether the last written pose sampled curve i.
    bool CurveSampled(int i) const { return m_curves[i].sampled; }

    int channelCount() const { return static_cast<int>(m_channels.size()); }

private:
    enum : uint8_t { POS = 1, ROT = 2, SCALE = 4 };
    struct Channel {
        std::string path;
        Handle target;
        glm::vec3 restPos{0.0f};
        glm::quat restRot{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 restScale{1.0f};
        glm::vec3 pos{0.0f};
        glm::vec4 rot{0.0f};
        glm::vec3 scale{0.0f};
        float wPos = 0.0f, wRot = 0.0f, wScale = 0.0f;
        glm::vec3 outPos{0.0f};
        glm::quat outRot{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 outScale{1.0f};
        uint8_t outMask = 0;
        glm::vec3 snapPos{0.0f};
        glm::quat snapRot{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 snapScale{1.0f};
        uint8_t snapMask = 0;
    };
    struct CurveChannel {
        std::string name;
        std::string path;
        std::string property;
        Handle target;
        FloatPropertySetter setter = nullptr;
        float acc = 0.0f, weight = 0.0f;
        float value = 0.0f;
        bool sampled = false;
    };
    struct ClipBinding {
        ClipPtr clip;
        std::vector<int> tracks; // channel per track
        std::vector<int> curves; // curve channel per curve
    };

    Transform* Root() const;
    Transform* FindPart(const std::string& path) const;
    int ChannelFor(const std::string& path);
    int CurveFor(const FloatCurve& curve);
    void ResolveChannel(Channel& c);
    void ResolveCurve(CurveChannel& c);
    void AddRotation(Channel& c, glm::quat q, float w);

    Handle m_root;
    std::vector<Channel> m_channels;
    std::vector<CurveChannel> m_curves;
    std::vector<ClipBinding> m_clips;
};

} // namespace eng
