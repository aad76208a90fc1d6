#pragma once
// TqCameraView: moves the camera inside its rig between named poses (home, one per
// object during play, win), smoothing position and angles, with a sideways swing when
// jumping to a pose. Also carries the markers other components place things by: the
// centre of view and the coin markers diamonds fly to.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameplay/level/CameraView.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {
class Transform;
}
class TqCameraFollow;

class TqCameraView : public eng::Behaviour {
public:
    using CameraView = ::CameraView;

    static constexpr float POS_SMOOTH_TIME = 0.15f;
    static constexpr float ROT_SMOOTH_TIME = 0.25f;
    static constexpr float ROTATE_DONE_DEGREES = 25.0f;
    static constexpr float HOME_SWING_MIN = 15.0f; // yaw the camera starts turned aside by
    static constexpr float HOME_SWING_MAX = 25.0f;

    eng::Ref<TqCameraFollow> m_cameraFollow;
    eng::Ref<eng::Transform> m_camera; // the camera's transform inside the rig
    CameraView m_homeView;
    CameraView m_loseView;
    CameraView m_winView;
    std::vector<CameraView> m_gameplays;
    CameraView m_orgView; // the camera's pose when the component was created
    CameraView m_view;    // the pose the camera moves to; the level manager may assign it
    glm::vec3 m_vel{0.0f};
    glm::vec3 m_rotVel{0.0f};
    eng::Ref<eng::Transform> m_cameraCenterMarker;
    eng::Ref<eng::Transform> m_cameraEndGameCoinMarker;
    eng::Ref<eng::Transform> m_coinMarker;
    eng::Ref<eng::Transform> m_uiCoinMarker;

    // Makes view current and jumps to it, starting turned aside by 15..25 degrees of yaw.
    void SetHomeView(const CameraView& view);
    void Home();
    void Lose();
    void Win();
    void SetDesiredView(const CameraView& view);
    void OnGameStart(const CameraView& view);
    // A random element of m_gameplays (lvl is not used); nothing when there is none.
    void OnGameStart(int lvl);
    // A random element of m_gameplays that differs from the current pose; nothing when
    // no element differs.
    void RandomView();
    // The camera's angles are within 25 degrees of the current pose's.
    bool IsRotateDone() const;

    static glm::vec3 GetNegativeAngle(const glm::vec3& v);
    static glm::vec3 GetPositiveAngle(const glm::vec3& v);

    // The first TqCameraView of the live scenes, or none.
    static TqCameraView* FindInScene();

    // One smoothing step of the camera towards m_view over dt seconds.
    void StepTowardsView(float dt);

    void Awake() override;
    void LateUpdate() override;
    void Reflect(eng::Fields& f) override;

private:
    eng::Transform* CameraTransform() const;
};
