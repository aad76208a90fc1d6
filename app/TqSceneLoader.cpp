/*
 * Runs a scene change as a small state machine: LoadScene arms it, Update raises the curtain and
 * issues the load, the scene-loaded notification starts the fade, and Update resets it once clear.
 * ResetLoader leaves the object inactive, so LoadScene and ImmediateShow activate it again.
 */
#include "app/TqSceneLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <algorithm>

void TqSceneLoader::Awake()
{
    if (I && I != this) {
        eng::Destroy(&gameObject());
        return;
    }
    I = this;
    eng::DontDestroyOnLoad(&gameObject());
    m_sceneLoadedToken = eng::SceneManager::AddSceneLoaded(
        [](eng::Scene& scene, eng::LoadSceneMode mode) {
            if (I)
                I->SceneLoaded(scene, mode);
        });
    ResetLoader();
}

void TqSceneLoader::OnDestroy()
{
    // A duplicate never registered a handler, so it must not remove the token or clear I.
    if (I != this)
        return;
    eng::SceneManager::RemoveSceneLoaded(m_sceneLoadedToken);
    I = nullptr;
}

void TqSceneLoader::ResetLoader()
{
    m_nextScene.clear();
    m_isLoaded = false;
    m_isFadingOut = false;
    SetCurtainAlpha(0.0f);
    gameObject().SetActive(false);
}

void TqSceneLoader::LoadScene(const std::string& s)
{
    ResetLoader();
    gameObject().SetActive(true);
    m_nextScene = s;
}

void TqSceneLoader::ImmediateShow()
{
    gameObject().SetActive(true);
    m_nextScene.clear();
    SetCurtainAlpha(1.0f);
    m_isFadingOut = false;
}

void TqSceneLoader::StartFade() { m_isFadingOut = true; }

void TqSceneLoader::SceneLoaded(eng::Scene& scene, eng::LoadSceneMode /*mode*/)
{
    // Other scenes don't lift the curtain. After ImmediateShow the name is empty, so only a direct
    // StartFade does.
    if (!m_nextScene.empty() && scene.name() == m_nextScene)
        StartFade();
}

void TqSceneLoader::Update()
{
    // Tests the alpha set by an earlier frame: at 0.1 s a frame it goes 0.4, 0.8, 1, and the
    // fourth Update loads. m_isLoaded keeps the load from being issued again.
    if (!m_isLoaded && !m_nextScene.empty() && m_alpha >= 1.0f) {
        eng::SceneManager::LoadScene(m_nextScene);
        m_isLoaded = true;
    }
    // Real time: the curtain is part of the interface and must move while the game is
    // slowed or paused.
    const float dt = eng::Time::unscaledDeltaTime;
    if (!m_isFadingOut) {
        SetCurtainAlpha(m_alpha + RISE_PER_SECOND * dt);
        return;
    }
    if (m_alpha <= 0.0f) {
        ResetLoader();
        return;
    }
    SetCurtainAlpha(m_alpha - FADE_PER_SECOND * dt);
}

void TqSceneLoader::SetCurtainAlpha(float alpha) { m_alpha = std::clamp(alpha, 0.0f, 1.0f); }

ENG_REGISTER_COMPONENT(TqSceneLoader)
