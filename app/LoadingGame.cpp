/*
 * Start requests the level scene with activation held back, and Update releases it once both
 * progress and elapsed real time suffice. That release also sets IsGameLoaded, after which
 * CheckLoadGame returns false instead of loading the loading scene.
 */
#include "app/LoadingGame.h"

#include "app/PzFirstLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "gameplay/level/TqLevelLoader.h"

bool LoadingGame::CheckLoadGame()
{
    if (IsGameLoaded)
        return false;
    eng::SceneManager::LoadScene(Pz::PzFirstLoader::LOADING_SCENE);
    return true;
}

void LoadingGame::Start()
{
    const std::string scene = TqLevelLoader::GetLoadLevelScene();
    m_async = eng::SceneManager::LoadSceneAsync(scene, eng::LoadSceneMode::Single);
    m_async->allowSceneActivation = false;
    m_fTimer = 0.0f;
}

void LoadingGame::Update()
{
    // Real time: the loading screen's minimum time on screen must not stretch with the
    // game's time scale.
    m_fTimer += eng::Time::unscaledDeltaTime;
    if (!m_async)
        return;
    if (m_async->failed()) {
        eng::Log::Error("LoadingGame: level scene \"" + m_async->sceneName() + "\" could not be loaded");
        // Dropping the handle makes later updates return at the check above, so the failure is
        // logged once and the scene is never activated.
        m_async.reset();
        return;
    }
    if (!m_async->allowSceneActivation && m_async->progress() >= ACTIVATE_PROGRESS && m_fTimer > MIN_SHOW_SECONDS) {
        m_async->allowSceneActivation = true;
        IsGameLoaded = true;
    }
}

ENG_REGISTER_COMPONENT(LoadingGame)
