#pragma once
// Scene: a named set of root objects loaded from assets/scenes/<name>.json.
#include <string>
#include <vector>

namespace eng {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    const std::string& name() const { return m_name; }
    int handle() const { return m_handle; }
    // Loaded and activated: its objects receive lifecycle calls.
    bool isLoaded() const { return m_live; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return m_roots; }
    int rootCount() const { return static_cast<int>(m_roots.size()); }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    std::string m_name;
    int m_handle = 0;
    bool m_live = false;       // lifecycle runs for its objects
    bool m_persistent = false; // the scene of DontDestroyOnLoad objects
    bool m_templates = false;  // holds loaded templates, never updated
    std::vector<GameObject*> m_roots;
};

} // namespace eng
