#pragma once
// TqSceneLoader: the persistent curtain-covered scene change. The curtain rises to full
// cover, the scene loads behind it, and the curtain fades once that scene has loaded.
// One instance per run (TqSceneLoader::I); a second one destroys itself.
#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"

#include <string>

class TqSceneLoader : public eng::Behaviour {
public:
    static constexpr float RISE_PER_SECOND = 4.0f; // full cover after 0.25 s
    static constexpr float FADE_PER_SECOND = 2.5f; // clear after 0.4 s

    static inline TqSceneLoader* I = nullptr;

    std::string m_nextScene;    // the scene to load, or empty
    bool m_isLoaded = false;    // the load of m_nextScene has been issued
    bool m_isFadingOut = false; // the curtain is fading away

    // A curtain-covered change to scene s; a change still fading restarts from clear.
    void LoadScene(const std::string& s);
    // Full cover at once, with no scene to load.
    void ImmediateShow();
    void StartFade();
    // The handler of the engine's scene-loaded notification.
    void SceneLoaded(eng::Scene& scene, eng::LoadSceneMode mode);

    // The curtain's opacity, 0 (clear) to 1 (full cover).
    float CurtainAlpha() const { return m_alpha; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ResetLoader();
    void SetCurtainAlpha(float alpha);

    float m_alpha = 0.0f;
    int m_sceneLoadedToken = 0;
};
