#pragma once
// CameraView: a named camera pose (local position and Euler angles in degrees inside
// the camera rig). Level templates, objects and the camera rig hold such records.
#include <glm/glm.hpp>

#include <string>

namespace eng {
class Fields;
}

struct CameraView {
    // One-shot editor switches: copy the scene camera into the record, or the record
    // onto the scene camera.
    bool ShouldUpdateValue = false;
    bool ShouldApplyValue = false;
    std::string Name;
    glm::vec3 LocalPos{0.0f};
    glm::vec3 LocalAngle{0.0f};

    // When ShouldUpdateValue is set: take the scene camera's (first TqCameraView's)
    // local pose; clears the switch.
    void GetValues();
    // When ShouldApplyValue is set: put the pose on the scene camera; clears the switch.
    void ApplyValues();
    void CopyFrom(const CameraView& v);
    // Both position and angles are the zero vector (engine vector equality).
    bool IsDefault() const;

    // Same pose and name; the editor switches do not count.
    bool operator==(const CameraView& o) const;
    bool operator!=(const CameraView& o) const { return !(*this == o); }

    void Reflect(eng::Fields& f);
};
