/*
 * Runs a fade as a small state machine over alpha and direction. The public calls only set the
 * direction, speed and pending load; OnOverlay moves alpha and draws, while Update watches alpha
 * and the load to decide when a scene may start loading or become active. Both must keep running
 * for a scene change to finish.
 */
#include "ui/FadeOutScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(FadeOutScreen)

void FadeOutScreen::Reflect(eng::Fields& f)
{
    f.Field("m_fadeOutTexture", m_fadeOutTexture);
    f.Field("m_fFadeSpeed", m_fFadeSpeed);
    f.Field("m_fSpeedFactor", m_fSpeedFactor);
    f.Field("m_fDrawDept", m_fDrawDept);
}

void FadeOutScreen::Awake()
{
    LoadTexture();
    m_fAlpha = 0.0f;
    m_nFadeDir = -1;
}

void FadeOutScreen::LoadTexture()
{
    if (m_fadeOutTexture.empty())
        m_fadeOutTexture = BLACK_TEXTURE;
}

float FadeOutScreen::BeginFade(int direction, float fSpeedFactor)
{
    m_nFadeDir = direction;
    m_fSpeedFactor = fSpeedFactor;
    // With a speed of 2.5 and a factor of 0.5 this is 1 / 1.25 = 0.8 seconds.
    return 1.0f / (m_fFadeSpeed * fSpeedFactor);
}

float FadeOutScreen::LoadScene(const std::string& sScene, float speed)
{
    if (sScene.empty()) {
        m_async.reset();
        return 0.0f;
    }
    m_async = eng::SceneManager::LoadSceneAsync(sScene, eng::LoadSceneMode::Single);
    // Holds the finished scene back until Update sees a black screen.
    m_async->allowSceneActivation = false;
    m_nFadeDir = -1;
    m_fSpeedFactor = speed;
    return 1.0f / m_fFadeSpeed;
}

void FadeOutScreen::LoadSceneAsync(const std::string& sScene, float speed)
{
    m_async.reset();
    if (sScene.empty())
        return;
    m_sceneToLoad = sScene;
    m_nFadeDir = 1;
    m_fSpeedFactor = speed;
}

// The small tolerance accepts values just short of the ends. Any direction other than -1 asks
// about black.
bool FadeOutScreen::IsFinished(int nDir) const { return nDir == -1 ? m_fAlpha <= 0.001f : m_fAlpha >= 0.999f; }

void FadeOutScreen::Update()
{
    if (m_async && m_async->failed()) {
        // The scene could not be built (logged by the loader): clear the screen again
        // rather than leave the player in front of a black one for good.
        eng::Log::Error("FadeOutScreen: loading scene \"" + m_async->sceneName() + "\" failed");
        m_async.reset();
        m_nFadeDir = -1;
        m_fSpeedFactor = 1.0f;
    }
    if (m_async && !m_async->isDone() && m_async->progress() >= 0.9f && !m_async->allowSceneActivation) {
        if (m_nFadeDir != 1) {
            m_nFadeDir = 1;
            m_fSpeedFactor = 1.0f;
        }
        if (m_fAlpha >= 0.999f)
            m_async->allowSceneActivation = true;
    }
    // Second half of LoadSceneAsync. Clearing the name keeps the load from starting again on the
    // next update.
    if (!m_sceneToLoad.empty() && m_nFadeDir == 1 && m_fAlpha >= 0.999f) {
        m_async = eng::SceneManager::LoadSceneAsync(m_sceneToLoad, eng::LoadSceneMode::Single);
        m_async->allowSceneActivation = false;
        m_sceneToLoad.clear();
    }
}

void FadeOutScreen::OnOverlay()
{
    if (m_firstPass) {
        m_firstPass = false;
        LoadTexture();
    }
    m_fAlpha += m_fFadeSpeed * static_cast<float>(m_nFadeDir) * eng::Time::deltaTime * m_fSpeedFactor;
    // A fully clear screen needs no draw, so the pass ends here.
    if (m_fAlpha < 0.0f) {
        m_fAlpha = 0.0f;
        return;
    }
    m_fAlpha = std::min(m_fAlpha, 1.0f);
    if (m_fAlpha <= 0.00001f)
        return;
    if (drawHook)
        drawHook(Draw{m_fadeOutTexture, glm::vec4(1.0f, 1.0f, 1.0f, m_fAlpha), m_fDrawDept});
}
