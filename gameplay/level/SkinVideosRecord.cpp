#include "gameplay/level/SkinVideosRecord.h"

#include "data/CharacterSkin.h"
#include "data/TqSkin.h"
#include "data/UserData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "gameplay/level/TqResourcesManager.h"

#include <string>

std::string SkinVideosRecord::StateToPlay(TqPlayer::State s)
{
    switch (s) {
    case TqPlayer::KICK: return "KICK_5";
    case TqPlayer::PUNCH: return "PUNCH_2";
    default: return TqPlayer::StateName(s);
    }
}

void SkinVideosRecord::Awake()
{
    UserData::SetCurrCharacter(m_currentSkin);
    const TqResourcesManager* table = m_rsManager.Get();
    const CharacterSkin* record = table ? table->GetCurrentCharacterInfo() : nullptr;
    if (!record) {
        eng::Log::Warning("SkinVideosRecord on \"" + gameObject().name() + "\": no resources table; nothing to show");
        return;
    }
    for (const auto* model : {&m_malePlayer, &m_femalePlayer, &m_dailyPlayer})
        eng::SetActive(*model, false);
    const eng::Ref<eng::GameObject>& shown =
        record->InDailyReward ? m_dailyPlayer : (record->male ? m_malePlayer : m_femalePlayer);
    eng::GameObject* model = shown.Get();
    if (!model)
        return;
    model->SetActive(true);
    m_skins.clear();
    for (TqSkin* skin : model->GetComponentsInChildren<TqSkin>(true))
        m_skins.emplace_back(skin);
    m_animator = model->GetComponentInChildren<eng::Animator>(true);
    TqSkin::ShowOnly(*model, m_currentSkin);
}

void SkinVideosRecord::Update()
{
    if (m_state == TqPlayer::INVALID)
        return;
    if (eng::Animator* animator = m_animator.Get())
        animator->CrossFadeInFixedTime(StateToPlay(m_state), FADE_SECONDS);
    m_state = TqPlayer::INVALID;
}

void SkinVideosRecord::Reflect(eng::Fields& f)
{
    f.Field("m_rsManager", m_rsManager);
    f.Field("m_animator", m_animator);
    f.Field("m_iskick", m_iskick);
    f.Field("m_skins", m_skins);
    f.Field("m_currentSkin", m_currentSkin);
    f.Field("m_malePlayer", m_malePlayer);
    f.Field("m_femalePlayer", m_femalePlayer);
    f.Field("m_dailyPlayer", m_dailyPlayer);
    f.Field("m_state", m_state);
}

ENG_REGISTER_COMPONENT(SkinVideosRecord)
