/*
 * Converts the midpoint of a screen edge to a world position and moves the object there, in Start
 * and again in LateUpdate, so a resized screen or a moved camera is followed.
 */
#include "motion/PzScreenMarker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"

ENG_REGISTER_COMPONENT(Pz::PzScreenMarker)

namespace Pz {

void PzScreenMarker::Reflect(eng::Fields& f)
{
    f.Field("marker", marker);
    f.Field("m_zOffest", m_zOffest);
}

void PzScreenMarker::Awake()
{
    m_camera = eng::Camera::main();
    m_transform = &transform();
    m_pos = transform().position();
}

void PzScreenMarker::Start()
{
    PzMarker::Start();
    m_camera = eng::Camera::main();
    UpdateMarker();
}

void PzScreenMarker::LateUpdate()
{
    UpdateMarker();
    m_pos = transform().position();
}

void PzScreenMarker::UpdateMarker()
{
    const float w = static_cast<float>(eng::Screen::width);
    const float h = static_cast<float>(eng::Screen::height);
    glm::vec2 point(0.0f);
    bool known = true;
    // Pixel coordinates start at the bottom-left corner: on a 1080 x 1920 screen Top is (540,
    // 1920) and Right is (1080, 960).
    switch (marker) {
    case Marker::Top: point = {w * 0.5f, h}; break;
    case Marker::Left: point = {0.0f, h * 0.5f}; break;
    case Marker::Bottom: point = {w * 0.5f, 0.0f}; break;
    case Marker::Right: point = {w, h * 0.5f}; break;
    default: known = false; break;
    }
    // The cached camera is looked up again when the reference is empty, for instance because there
    // was none at Start.
    if (!m_camera)
        m_camera = eng::Camera::main();
    if (const eng::Camera* cam = m_camera.Get(); known && cam)
        transform().SetPosition(cam->ScreenToWorldPoint(glm::vec3(point, m_zOffest)));
    m_pos = transform().position();
}

} // namespace Pz
