/*
 * Fits the camera's field of view to the screen's aspect whenever the screen size changes.
 * OnOverlay compares the live size with the remembered one and calls OnResize when they differ.
 */
#include "gameplay/objects/CameraSizeHelper.h"

#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"

#include <algorithm>

float CameraSizeHelper::FieldOfViewFor(float aspect) const
{
    // Both branches meet at m_baseSize, so the view never jumps at 9 : 16. With base 60 and factor
    // 10, a 9 : 19.5 screen gets 70 and a 3 : 4 screen 55; the clamps hold those limits beyond.
    if (aspect <= BASE_ASPECT)
        return m_baseSize + std::clamp((BASE_ASPECT - aspect) / TALL_RANGE, 0.0f, 1.0f) * m_factor;
    return m_baseSize - 0.5f * std::clamp((aspect - BASE_ASPECT) / WIDE_RANGE, 0.0f, 1.0f) * m_factor;
}

void CameraSizeHelper::OnResize()
{
    // An override of OnResize must store the size too, or OnOverlay will call it again on each
    // pass.
    m_nLastScreenWith = eng::Screen::width;
    m_nLastScreenHeight = eng::Screen::height;
    if (!m_camera)
        m_camera = GetComponent<eng::Camera>();
    if (!m_camera || eng::Screen::height <= 0)
        return;
    const float aspect = static_cast<float>(eng::Screen::width) / static_cast<float>(eng::Screen::height);
    m_camera->SetFieldOfView(FieldOfViewFor(aspect));
}

void CameraSizeHelper::ResetMe()
{
    m_nLastScreenWith = -1;
    m_nLastScreenHeight = -1;
}

void CameraSizeHelper::OnOverlay()
{
    if (eng::Screen::width != m_nLastScreenWith || eng::Screen::height != m_nLastScreenHeight)
        OnResize();
}

void CameraSizeHelper::Reflect(eng::Fields& f)
{
    f.Field("m_baseSize", m_baseSize);
    f.Field("m_factor", m_factor);
    f.Field("m_camera", m_camera);
}

ENG_REGISTER_COMPONENT(CameraSizeHelper)
