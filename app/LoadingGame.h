#pragma once
// LoadingGame: the loading scene's component. It loads the level scene the level loader
// names and lets it activate once loaded and after more than a second on screen.
#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"

#include <memory>

class LoadingGame : public eng::Behaviour {
public:
    static constexpr float MIN_SHOW_SECONDS = 1.0f;
    static constexpr float ACTIVATE_PROGRESS = 0.85f;

    // Set once the first level scene has been allowed to activate; stays set for the run.
    static inline bool IsGameLoaded = false;

    std::shared_ptr<eng::AsyncOperation> m_async; // the pending load of the level scene
    float m_fTimer = 0.0f;                        // seconds since the loading scene started

    // For scenes entered without the loading scene: loads it in place of the current
    // scene and returns true, unless the game has been loaded already.
    static bool CheckLoadGame();

    void Start() override;
    void Update() override;
};
