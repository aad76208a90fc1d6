#pragma once
// PzLogoHandler: the logo scene's component; names the scene that follows the logo.
#include "engine/core/Component.h"

#include <string>

namespace Pz {

class PzLogoHandler : public eng::Behaviour {
public:
    std::string m_nextScene = "IngameScene";

    void Reflect(eng::Fields& f) override;
};

} // namespace Pz
