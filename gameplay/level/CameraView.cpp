/*
 * Copies a pose between a record and the scene camera, in the direction its one-shot switches ask
 * for. Both directions clear their switch before looking the camera up, so a request made with no
 * TqCameraView in the scene is spent, not kept for later.
 */
#include "gameplay/level/CameraView.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "gameplay/level/TqCameraView.h"

namespace {

eng::Transform* SceneCamera()
{
    TqCameraView* view = TqCameraView::FindInScene();
    if (!view)
        return nullptr;
    // Same fallback as TqCameraView::CameraTransform, so poses are read from and written to the
    // transform that the view itself moves.
    return view->m_camera ? view->m_camera.Get() : &view->transform();
}

} // namespace

void CameraView::GetValues()
{
    if (!ShouldUpdateValue)
        return;
    ShouldUpdateValue = false;
    if (eng::Transform* camera = SceneCamera()) {
        LocalPos = camera->localPosition();
        LocalAngle = camera->localEulerAngles();
    }
}

void CameraView::ApplyValues()
{
    if (!ShouldApplyValue)
        return;
    ShouldApplyValue = false;
    if (eng::Transform* camera = SceneCamera()) {
        camera->SetLocalPosition(LocalPos);
        camera->SetLocalEulerAngles(LocalAngle);
    }
}

void CameraView::CopyFrom(const CameraView& v)
{
    // The switches stay out of the copy, so a pending request is neither carried over nor
    // cancelled.
    Name = v.Name;
    LocalPos = v.LocalPos;
    LocalAngle = v.LocalAngle;
}

bool CameraView::IsDefault() const
{
    return eng::Approximately(LocalPos, glm::vec3(0.0f)) && eng::Approximately(LocalAngle, glm::vec3(0.0f));
}

bool CameraView::operator==(const CameraView& o) const
{
    return Name == o.Name && LocalPos == o.LocalPos && LocalAngle == o.LocalAngle;
}

void CameraView::Reflect(eng::Fields& f)
{
    f.Field("ShouldUpdateValue", ShouldUpdateValue);
    f.Field("ShouldApplyValue", ShouldApplyValue);
    f.Field("Name", Name);
    f.Field("LocalPos", LocalPos);
    f.Field("LocalAngle", LocalAngle);
}
