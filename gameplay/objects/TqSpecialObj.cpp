/*
 * Adds a change of look to the bottle's setup and kick, running the base version first in both.
 */
#include "gameplay/objects/TqSpecialObj.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void TqSpecialObj::SetUp()
{
    TqBottle::SetUp();
    if (m_correctObj)
        m_correctObj->SetActive(false);
}

void TqSpecialObj::OnKick(bool correct)
{
    TqBottle::OnKick(correct);
    if (m_correctObj)
        m_correctObj->SetActive(correct);
    // The opposite flag to m_correctObj, so after a kick one look is active and the other hidden
    // when both are set.
    if (m_obj)
        m_obj->SetActive(!correct);
    if (m_animator)
        m_animator->CrossFade(OPEN_STATE, 0.0f);
}

void TqSpecialObj::Reflect(eng::Fields& f)
{
    TqBottle::Reflect(f);
    f.Field("m_obj", m_obj);
    f.Field("m_correctObj", m_correctObj);
    f.Field("m_animator", m_animator);
}

ENG_REGISTER_COMPONENT(TqSpecialObj)
