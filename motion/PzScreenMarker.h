#pragma once
// PzScreenMarker: a marker pinned to the middle of one edge of the screen, m_zOffest in
// front of the main camera, refreshed after every frame's animation.
#include "engine/core/Ref.h"
#include "motion/PzMarker.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace eng {
class Camera;
class Transform;
} // namespace eng

namespace Pz {

class PzScreenMarker : public PzMarker {
public:
    enum class Marker : int32_t { Top = 0, Left = 1, Bottom = 2, Right = 3 };

    Marker marker = Marker::Top;
    eng::Ref<eng::Camera> m_camera;
    eng::Ref<eng::Transform> m_transform;
    float m_zOffest = 10.0f;
    glm::vec3 m_pos{0.0f};

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    glm::vec3 GetPos() const { return m_pos; }
    // Moves to the edge point; an unknown edge (or no camera) only refreshes m_pos.
    void UpdateMarker();
};

} // namespace Pz
