/*
 * Raises the alpha of the canvas group on its own object frame by frame until it reaches 1, about
 * 0.2 seconds at 5 per second.
 */
#include "ui/screens/UIFadeIn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

ENG_REGISTER_COMPONENT(UIFadeIn)

void UIFadeIn::Reflect(eng::Fields& f) { f.Field("m_canvasGroup", m_canvasGroup); }

void UIFadeIn::OnEnable()
{
    // Looked up at each enable, replacing any reflected reference.
    m_canvasGroup = gameObject().GetComponent<eng::CanvasGroup>();
    if (eng::CanvasGroup* g = m_canvasGroup.Get())
        g->SetAlpha(0.0f);
}

void UIFadeIn::Update()
{
    eng::CanvasGroup* g = m_canvasGroup.Get();
    if (g && g->alpha() < 1.0f)
        g->SetAlpha(g->alpha() + FADE_IN_SPEED * eng::Time::deltaTime);
}
