#pragma once
// PzLogoHandler: the logo scene's component; moves on to the scene that follows the logo
// through the black fade.
#include "engine/core/Component.h"

#include <string>

namespace Pz {

class PzLogoHandler : public eng::Behaviour {
public:
    std::string m_nextScene = "IngameScene";

    void Reflect(eng::Fields& f) override;
    // Fades over to m_nextScene at twice the normal speed.
    void Start() override;
};

} // namespace Pz
