#pragma once
// Scenes by name (assets/scenes/<name>.json), loaded in place of the current scenes
// (single) or beside them (additive), at once or in the background over several
// frames with activation held back until allowed.
#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AsyncOperation {
public:
    // 0..0.9 while loading; held at 0.9 while activation is not allowed; 1 when done.
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool allowSceneActivation = true;
    // The scene could not be built; the message was logged.
    bool failed() const { return m_failed; }
    const std::string& sceneName() const { return m_name; }

private:
    friend class SceneManager;
    friend struct SceneLoadSteps;
    std::string m_name;
    LoadSceneMode m_mode = LoadSceneMode::Single;
    int m_stage = 0;
    float m_progress = 0.0f;
    bool m_done = false;
    bool m_failed = false;
    Scene* m_scene = nullptr;
    std::string m_text;
};

class SceneManager {
public:
    using LoadedHandler = std::function<void(Scene&, LoadSceneMode)>;

    // Takes effect at the end of the current frame.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

    static Scene* GetActiveScene();
    static Scene* GetSceneByName(const std::string& name);
    static int sceneCount();
    static bool SceneExists(const std::string& name);

    // The scene-loaded notification; returns a token for RemoveSceneLoaded.
    static int AddSceneLoaded(LoadedHandler handler);
    static void RemoveSceneLoaded(int token);

    // Hears every scene load that failed (its error is logged already). A game whose
    // scenes are all needed ends the run here instead of waiting on a scene that never
    // comes.
    static inline std::function<void(const std::string& scene)> onLoadFailed;

    // Engine loop: advances background loads and activates finished ones.
    static void ProcessFrame();
    // Drops pending loads and handlers (tests, shutdown).
    static void Reset();
};

} // namespace eng
