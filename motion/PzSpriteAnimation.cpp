/*
 * Steps through a list of sprite names on a countdown: ShowAnim restarts it, Update advances it
 * and ShowFrame puts the current sprite on the image.
 */
#include "motion/PzSpriteAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

ENG_REGISTER_COMPONENT(Pz::PzSpriteAnimation)

namespace Pz {

void PzSpriteAnimation::Reflect(eng::Fields& f)
{
    f.Field("m_spriteRender", m_spriteRender);
    f.Field("m_timer", m_timer);
    f.Field("m_loop", m_loop);
    f.Field("m_list", m_list);
}

void PzSpriteAnimation::OnValidate()
{
    if (!m_spriteRender)
        m_spriteRender = GetComponent<eng::Image>();
}

void PzSpriteAnimation::OnEnable() { ShowAnim(); }

void PzSpriteAnimation::ShowAnim()
{
    m_time = m_timer;
    m_currentFrame = 0;
    ShowFrame(0);
    if (!gameObject().activeSelf())
        gameObject().SetActive(true);
}

void PzSpriteAnimation::ShowFrame(int index)
{
    if (!m_spriteRender)
        m_spriteRender = GetComponent<eng::Image>();
    // An index outside the list, as with an empty one, leaves the image as it is.
    if (eng::Image* image = m_spriteRender.Get(); image && index >= 0 && index < static_cast<int>(m_list.size()))
        image->SetSprite(m_list[static_cast<size_t>(index)]);
}

void PzSpriteAnimation::Update()
{
    m_time -= eng::Time::deltaTime;
    if (m_time >= 0.0f)
        return;
    // Restarts from the full period and drops the overshoot, so one Update advances by at most one
    // frame: after a 0.35 s hitch with a 0.1 s period the animation moves on one sprite, not
    // three.
    m_time = m_timer;
    ++m_currentFrame;
    if (m_currentFrame >= static_cast<int>(m_list.size())) {
        m_currentFrame = 0;
        if (!m_loop) {
            gameObject().SetActive(false);
            return;
        }
    }
    ShowFrame(m_currentFrame);
}

} // namespace Pz
