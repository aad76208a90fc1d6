#pragma once
// SkinVideosRecord: a showcase for filming one character (video ads, store pages). It
// puts the chosen character in use, shows its model with only its outfit variant, and
// plays one animation whenever m_state is set (in the editor or by a recording script).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameplay/aim/TqPlayer.h"

#include <vector>

namespace eng {
class Animator;
class GameObject;
} // namespace eng

class TqResourcesManager;
class TqSkin;

class SkinVideosRecord : public eng::Behaviour {
public:
    static constexpr float FADE_SECONDS = 0.1f;

    eng::Ref<TqResourcesManager> m_rsManager;
    eng::Ref<eng::Animator> m_animator;
    bool m_iskick = false; // kept from the editor data, not read
    std::vector<eng::Ref<TqSkin>> m_skins;
    int m_currentSkin = 0; // the character id to show
    eng::Ref<eng::GameObject> m_malePlayer;
    eng::Ref<eng::GameObject> m_femalePlayer;
    eng::Ref<eng::GameObject> m_dailyPlayer;
    TqPlayer::State m_state = TqPlayer::INVALID;

    // The animator state a showcase state plays.
    static std::string StateToPlay(TqPlayer::State s);

    void Awake() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;
};
