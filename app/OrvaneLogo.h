#pragma once
// OrvaneLogo: plays the logo's jingle (the sound source on its own object) once, on its
// first frame, when sound is on.
#include "engine/core/Component.h"

class OrvaneLogo : public eng::Behaviour {
public:
    void Start() override;
};
