#pragma once
// PzMarker: an invisible marker object: its renderer, if any, is switched off when it
// starts, so markers show only in editing tools.
#include "engine/core/Component.h"

namespace Pz {

class PzMarker : public eng::Behaviour {
public:
    // Subclasses that override it call this one.
    void Start() override;
};

} // namespace Pz
