/*
 * Gives the object's animator its own clip in place of the controller's DECO_CLIP. Start takes the
 * animator's override list, changes the matching entry and hands the list back; without an
 * Animator it warns and stops.
 */
#include "gameplay/aim/CharacterDeco.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

void CharacterDeco::Start()
{
    animator = GetComponent<eng::Animator>();
    if (!animator) {
        eng::Log::Warning("CharacterDeco: no Animator on " + gameObject().Path());
        return;
    }
    const eng::AnimatorController* ctrl = animator->controller();
    animatorOverrideController = ctrl ? ctrl->m_name : std::string();
    clipOverrides = animator->GetClipOverrides();
    if (!m_animClip.empty()) {
        eng::ClipPtr clip = eng::AnimationClip::Load(m_animClip);
        if (!clip) {
            eng::Log::Warning("CharacterDeco: clip \"" + m_animClip + "\" of " + gameObject().Path() +
                              " did not load; the decoration keeps its own");
        } else {
            // Entries are matched by the original clip's name; a controller without DECO_CLIP
            // leaves the list as it was.
            for (eng::ClipOverride& o : clipOverrides)
                if (o.original == DECO_CLIP)
                    o.clip = clip;
        }
    }
    // The edits above touch only this component's list until it is applied here.
    animator->ApplyClipOverrides(clipOverrides);
}

void CharacterDeco::Reflect(eng::Fields& f)
{
    f.Field("m_animClip", m_animClip);
    f.Field("animator", animator);
}

ENG_REGISTER_COMPONENT(CharacterDeco)
