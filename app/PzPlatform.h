#pragma once
// PzPlatform: keeps its object only on the platform it is meant for; hidden elsewhere.
#include "engine/core/Component.h"

namespace Pz {

class PzPlatform : public eng::Behaviour {
public:
    enum class OS : int { Invalid = 0, iOS = 1, Android = 2 };
    // The platform the game ships for.
    static constexpr OS BUILD_OS = OS::Android;

    OS m_osType = OS::Invalid; // Invalid: every platform

    void Reflect(eng::Fields& f) override;
    void Awake() override;
};

} // namespace Pz
