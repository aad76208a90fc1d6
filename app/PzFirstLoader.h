#pragma once
// PzFirstLoader: the boot component of the first scene. It reads the sound switches,
// migrates an old-version install, makes sure the time manager exists and adds the
// loading scene in the background, letting it activate once its load is well under way.
#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"

#include <memory>

namespace Pz {

class PzFirstLoader : public eng::Behaviour {
public:
    static constexpr const char* LOADING_SCENE = "LoadingScene";
    // Activation is allowed once the load's progress passes this.
    static constexpr float ACTIVATE_PROGRESS = 0.85f;

    // The pending load of the loading scene; none once it may activate.
    std::shared_ptr<eng::AsyncOperation> m_async;

    void Awake() override;
    void Start() override;

private:
    eng::Routine LoadLoadingScene();
};

} // namespace Pz
