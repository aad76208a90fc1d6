#pragma once
// TqObjView: the camera pose used while this object is current.
#include "engine/core/Component.h"
#include "gameplay/level/CameraView.h"

class TqObjView : public eng::Behaviour {
public:
    CameraView m_view;

    void Reflect(eng::Fields& f) override;
};
