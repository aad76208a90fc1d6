#pragma once
// CharacterDeco: lets one animator controller serve every decoration. When it starts it
// replaces the controller's clip named "deco_01" with its own clip, for its own object's
// animator only.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace eng {
class Fields;
}

class CharacterDeco : public eng::Behaviour {
public:
    static constexpr const char* DECO_CLIP = "deco_01";

    std::string m_animClip; // clip asset ("anims/<name>.json"); empty keeps the original
    eng::Ref<eng::Animator> animator;
    // The animator's controller with this decoration's overrides: our engine keeps the
    // overrides on the animator, so this names the controller they apply to.
    std::string animatorOverrideController;
    std::vector<eng::ClipOverride> clipOverrides;

    void Start() override;
    void Reflect(eng::Fields& f) override;
};
