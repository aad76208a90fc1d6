#pragma once
// PzGameLoader: the start-up loader. When created it sets the frame rate and the log
// switch, reads the sound switches and brings up the run's services once.
// GameLoader is the game's own subclass.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <optional>
#include <string>

namespace Pz {

class PzGameLoader : public eng::Behaviour {
public:
    static constexpr int TARGET_FRAME_RATE = 60;

    // The live loader, or none.
    static inline PzGameLoader* _i = nullptr;
    // Whether the analytics client was brought up in this run (once per run).
    static inline bool GA_hasInitializeBeenCalled = false;

    // Template of the page manager, set in the scene.
    eng::Ref<eng::GameObject> UIPrefab;
    // Asset path of the game's icon picture, set in the scene.
    std::string m_gameIcon;

    // The live loader's icon path; none when no loader lives.
    static std::optional<std::string> GameIcon();

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    // The first frame: the remote configuration is tried once, attribution starts.
    void Start() override;
    void OnDestroy() override;
};

} // namespace Pz
