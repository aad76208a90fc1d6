// TqLevelManager's queries of the character's animator. They have their own file because
// the animation and audio headers both declare eng::ClipPtr, so no file may include
// both; the level manager's main file plays sounds.
#include "gameplay/level/TqLevelManager.h"

#include "engine/anim/Animator.h"
#include "gameplay/aim/TqPlayer.h"

bool TqLevelManager::CharacterSettled() const
{
    if (m_hurtAnim)
        return true;
    TqPlayer* player = m_player.Get();
    if (!player || !player->m_animator)
        return true;
    return player->m_animator->GetCurrentAnimatorStateInfo(0).IsName(TqPlayer::StateName(TqPlayer::IDLE));
}

bool TqLevelManager::StrikeOver() const
{
    TqPlayer* player = m_player.Get();
    if (!player || !player->m_animator)
        return true;
    const eng::Animator& animator = *player->m_animator;
    return !animator.IsInTransition(0) && animator.GetCurrentAnimatorStateInfo(0).IsName(TqPlayer::StateName(TqPlayer::IDLE));
}
