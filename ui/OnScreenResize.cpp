/*
 * Stores the screen size only in the base OnResize(), so an override that skips it would be called
 * again on every overlay pass.
 */
#include "ui/OnScreenResize.h"

#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"

ENG_REGISTER_COMPONENT(OnScreenResize)

void OnScreenResize::OnOverlay()
{
    if (eng::Screen::width != m_nLastScreenWith || eng::Screen::height != m_nLastScreenHeight)
        OnResize();
}

void OnScreenResize::OnResize()
{
    m_nLastScreenWith = eng::Screen::width;
    m_nLastScreenHeight = eng::Screen::height;
}

void OnScreenResize::ResetMe()
{
    m_nLastScreenWith = -1;
    m_nLastScreenHeight = -1;
}
