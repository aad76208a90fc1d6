#pragma once
// TqRandomObjView: home and win camera poses of an object that opens a random layout.
#include "engine/core/Component.h"
#include "gameplay/level/CameraView.h"

class TqRandomObjView : public eng::Behaviour {
public:
    CameraView m_homeView;
    CameraView m_winView;

    void Reflect(eng::Fields& f) override;
};
