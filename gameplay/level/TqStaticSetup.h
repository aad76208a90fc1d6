#pragma once
// TqStaticSetup: editor-time set-up of level scenery: every mesh renderer below it
// (inactive ones too) is marked static and casts and receives no shadows.
#include "gameplay/objects/PzOnValidate.h"

class TqStaticSetup : public Pz::PzOnValidate {
public:
    bool Validate() override;
};
