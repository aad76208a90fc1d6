#pragma once
// AnimatorController: the data an Animator runs. Named states, each playing one clip
// or a 1D blend of clips by a float parameter, with a speed, a loop flag and an
// optional exit transition (to another state once normalised time reaches exitTime).
// Controllers are immutable once shared; one controller serves many animators.
//
// File "anims/controllers/<name>.json":
//   { "defaultState": "IDLE",
//     "parameters": { "PRE_KICK_RAN": 0 },
//     "states": [
//       { "name": "IDLE", "clip": "player/idle" },
//       { "name": "PRE_KICK", "blend": { "parameter": "PRE_KICK_RAN",
//           "motions": [ { "clip": "player/prekick_a", "threshold": 0 },
//                        { "clip": "player/prekick_b", "threshold": 1 } ] } },
//       { "name": "KICK_1", "clip": "player/kick_1", "speed": 1, "loop": false,
//         "exit": { "to": "IDLE", "exitTime": 1, "duration": 0.25, "fixedDuration": false } } ] }
#include "engine/anim/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AnimatorParameter {
    std::string name;
    float defaultValue = 0.0f;
};

struct BlendMotion {
    ClipPtr clip;
    float threshold = 0.0f;
};

struct AnimatorExit {
    int target = -1;             // state index; -1: the state has no exit transition
    float exitTime = 1.0f;       // normalised time of the source state
    float duration = 0.0f;       // fraction of the target's length, or seconds when fixed
    bool fixedDuration = false;
};

struct AnimatorStateDef {
    std::string name;
    std::vector<BlendMotion> motions; // one for a plain state; ascending thresholds for a blend
    int blendParameter = -1;          // parameter index of a blend
    float speed = 1.0f;
    bool loop = true;
    AnimatorExit exit;
};

class AnimatorController;
using ControllerPtr = std::shared_ptr<const AnimatorController>;

class AnimatorController {
public:
    std::string m_name;
    std::vector<AnimatorParameter> m_parameters;
    std::vector<AnimatorStateDef> m_states;
    int m_defaultState = 0;

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    // Building in code. A state's loop flag defaults to its (first) clip's.
    int AddParameter(std::string name, float defaultValue = 0.0f);
    int AddState(std::string name, ClipPtr clip, float speed = 1.0f);
    int AddBlendState(std::string name, std::string_view parameter, std::vector<BlendMotion> motions, float speed = 1.0f);
    // Returns false when either state or the target is unknown.
    bool SetExit(std::string_view state, std::string_view target, float exitTime, float duration, bool fixedDuration = false);

    // "anims/controllers/<name>.json", loaded once and shared; nullptr with one logged
    // line naming the file and the field when missing or broken (logged once per file).
    static ControllerPtr Load(std::string_view name);
    static ControllerPtr Parse(std::string_view text, const std::string& fileName, std::string& error);
    static void ClearCache();
};

} // namespace eng
