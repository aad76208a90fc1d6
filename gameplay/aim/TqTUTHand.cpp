/*
 * Plays a one-shot tap clip with matching text and lets the caller poll for its end.
 */
#include "gameplay/aim/TqTUTHand.h"

#include "engine/anim/Animation.h"
#include "engine/core/Reflect.h"
#include "engine/ui/TextGraphic.h"

void TqTUTHand::SetTUT(bool isHoz)
{
    if (eng::Animation* anim = m_anim.Get()) {
        anim->Stop();
        anim->Play(TAP_CLIP);
    }
    if (eng::TextGraphic* text = m_tutText.Get())
        text->SetText(isHoz ? H_TEXT : V_TEXT2);
}

bool TqTUTHand::IsFinished() const
{
    const eng::Animation* anim = m_anim.Get();
    // A missing animation counts as finished, so a caller waiting for the tap is not held up
    // forever.
    return !anim || !anim->isPlaying();
}

void TqTUTHand::Reflect(eng::Fields& f)
{
    f.Field("m_hand", m_hand);
    f.Field("m_tutText", m_tutText);
    f.Field("m_anim", m_anim);
    f.Field("m_isHozTUT", m_isHozTUT);
    f.Field("m_orgHandPos", m_orgHandPos);
    f.Field("m_timer", m_timer);
}

ENG_REGISTER_COMPONENT(TqTUTHand)
