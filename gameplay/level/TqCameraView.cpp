/*
 * Eases the camera's local pose towards m_view every late frame. The methods that choose a view
 * mostly just replace m_view and leave the motion to StepTowardsView; SetHomeView also moves the
 * camera at once. m_vel and m_rotVel carry the smoothing speed from frame to frame, so they belong
 * to the motion and not to a particular view.
 */
#include "gameplay/level/TqCameraView.h"

#include "app/PzHelper.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "gameplay/level/TqCameraFollow.h"

#include <cmath>

namespace {

// The target angle on the camera's side of the circle: the shortest turn from current,
// so that a pose at 350 degrees and a camera at 10 differ by 20 degrees, never 340.
glm::vec3 NearestAngles(const glm::vec3& current, const glm::vec3& target)
{
    // The result may lie outside one turn: current 170 and target -170 give 190, so smoothing the
    // plain numbers goes 20 degrees forward instead of 340 back.
    glm::vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = current[i] + eng::DeltaAngle(current[i], target[i]);
    return out;
}

} // namespace

eng::Transform* TqCameraView::CameraTransform() const { return m_camera ? m_camera.Get() : &transform(); }

TqCameraView* TqCameraView::FindInScene() { return eng::FindObjectOfType<TqCameraView>(); }

glm::vec3 TqCameraView::GetNegativeAngle(const glm::vec3& v)
{
    return {Pz::PzHelper::GetNegativeAngle(v.x), Pz::PzHelper::GetNegativeAngle(v.y),
            Pz::PzHelper::GetNegativeAngle(v.z)};
}

glm::vec3 TqCameraView::GetPositiveAngle(const glm::vec3& v)
{
    return {Pz::PzHelper::GetPositiveAngle(v.x), Pz::PzHelper::GetPositiveAngle(v.y),
            Pz::PzHelper::GetPositiveAngle(v.z)};
}

void TqCameraView::Awake()
{
    const eng::Transform* camera = CameraTransform();
    m_orgView.LocalPos = camera->localPosition();
    m_orgView.LocalAngle = camera->localEulerAngles();
    // Gives the first LateUpdate a real goal; without it the camera would head for whatever m_view
    // held.
    m_view = m_homeView;
}

void TqCameraView::SetHomeView(const CameraView& view)
{
    m_view = view;
    eng::Transform* camera = CameraTransform();
    camera->SetLocalPosition(view.LocalPos);
    const float swing = eng::Random::Range(HOME_SWING_MIN, HOME_SWING_MAX);
    // Only the angles start off the view, so LateUpdate visibly turns the camera back by the swing
    // while the position is already right.
    camera->SetLocalEulerAngles(GetNegativeAngle(view.LocalAngle) - glm::vec3(0.0f, swing, 0.0f));
    // Speed left from an earlier move would otherwise push the camera off the pose it has just
    // jumped to.
    m_vel = glm::vec3(0.0f);
    m_rotVel = glm::vec3(0.0f);
}

// These leave the camera and both velocities alone, so a change in the middle of a move bends the
// motion without a jump.
void TqCameraView::Home() { m_view = m_homeView; }
void TqCameraView::Lose() { m_view = m_loseView; }
void TqCameraView::Win() { m_view = m_winView; }
void TqCameraView::SetDesiredView(const CameraView& view) { m_view = view; }
void TqCameraView::OnGameStart(const CameraView& view) { m_view = view; }

void TqCameraView::OnGameStart(int /*lvl*/)
{
    if (m_gameplays.empty())
        return;
    m_view = m_gameplays[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(m_gameplays.size())))];
}

void TqCameraView::RandomView()
{
    // Drawing until one differs would never end without a different record.
    std::vector<size_t> others;
    // The comparison includes the name, so a record with the same pose under another name counts
    // as different and may be picked without moving the camera.
    for (size_t i = 0; i < m_gameplays.size(); ++i)
        if (m_gameplays[i] != m_view)
            others.push_back(i);
    if (others.empty())
        return;
    // Ends because others is not empty: at least one element passes the test below. Draws come
    // from the whole list, so a record stored twice is twice as likely.
    while (true) {
        const CameraView& pick =
            m_gameplays[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(m_gameplays.size())))];
        if (pick != m_view) {
            m_view = pick;
            return;
        }
    }
}

bool TqCameraView::IsRotateDone() const
{
    const glm::vec3 current = GetNegativeAngle(CameraTransform()->localEulerAngles());
    const glm::vec3 target = NearestAngles(current, GetNegativeAngle(m_view.LocalAngle));
    // The three axes are combined: 15 degrees off in pitch and 20 in yaw make exactly 25, which is
    // not yet done.
    return glm::length(target - current) < ROTATE_DONE_DEGREES;
}

void TqCameraView::StepTowardsView(float dt)
{
    eng::Transform* camera = CameraTransform();
    // Infinite maximum speed leaves the smooth time alone to set the pace, so far and near views
    // take a similar time.
    camera->SetLocalPosition(eng::SmoothDamp(camera->localPosition(), m_view.LocalPos, m_vel, POS_SMOOTH_TIME,
                                             eng::INFINITY_F, dt));
    const glm::vec3 current = GetNegativeAngle(camera->localEulerAngles());
    // Worked out anew each frame from the camera's present angles, so the turn stays the shortest
    // one when a view changes midway.
    const glm::vec3 target = NearestAngles(current, GetNegativeAngle(m_view.LocalAngle));
    glm::vec3 angles;
    for (int i = 0; i < 3; ++i)
        angles[i] = eng::SmoothDamp(current[i], target[i], m_rotVel[i], ROT_SMOOTH_TIME, eng::INFINITY_F, dt);
    camera->SetLocalEulerAngles(angles);
}

void TqCameraView::LateUpdate() { StepTowardsView(eng::Time::deltaTime); }

void TqCameraView::Reflect(eng::Fields& f)
{
    f.Field("m_cameraFollow", m_cameraFollow);
    f.Field("m_camera", m_camera);
    f.Field("m_homeView", m_homeView);
    f.Field("m_loseView", m_loseView);
    f.Field("m_winView", m_winView);
    f.Field("m_gameplays", m_gameplays);
    f.Field("m_orgView", m_orgView);
    f.Field("m_view", m_view);
    f.Field("m_vel", m_vel);
    f.Field("m_rotVel", m_rotVel);
    f.Field("m_cameraCenterMarker", m_cameraCenterMarker);
    f.Field("m_cameraEndGameCoinMarker", m_cameraEndGameCoinMarker);
    f.Field("m_coinMarker", m_coinMarker);
    f.Field("m_uiCoinMarker", m_uiCoinMarker);
}

ENG_REGISTER_COMPONENT(TqCameraView)
