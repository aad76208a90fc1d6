#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {
namespace {
struct State {
    std::vector<std::shared_ptr<AsyncOperation>> pending;
    std::vector<std::pair<int, SceneManager::LoadedHandler>> handlers;
    int nextToken = 1;
};
State& S()
{
    static State s;
    return s;
}

std::optional<std::string> SceneFile(const std::string& name) { return Resources::Resolve("scenes/" + name, {".json"}); }
} // namespace

// Stages of a load, one per frame so that progress is seen to move:
// 0 read the file, 1 build the objects (not live yet), 2 ready (0.9), then activation.
struct SceneLoadSteps {
    static bool Step(AsyncOperation& op)
    {
        switch (op.m_stage) {
        case 0: {
            const auto file = SceneFile(op.m_name);
            const auto text = file ? ReadFile(*file) : std::nullopt;
            if (!text)
                return Fail(op, "scene \"" + op.m_name + "\" not found under " + Resources::AssetDir() + "/scenes");
            op.m_text = *text;
            op.m_stage = 1;
            op.m_progress = 0.3f;
            return true;
        }
        case 1: {
            // Templates of scenes gone that this one did not use (another map's levels)
            // make room for it.
            if (op.m_mode == LoadSceneMode::Single)
                ReleaseUnusedTemplates(op.m_name);
            Scene* scene = World::Get().CreateScene(op.m_name);
            const std::string path = Resources::AssetDir() + "/scenes/" + op.m_name + ".json";
            LoadResult r = ObjectFile::LoadSceneText(op.m_text, path, *scene);
            op.m_text.clear();
            if (!r.ok()) {
                World::Get().UnloadScene(scene);
                return Fail(op, r.error);
            }
            op.m_scene = scene;
            op.m_stage = 2;
            op.m_progress = 0.9f;
            return true;
        }
        default:
            return true;
        }
    }
    static bool Fail(AsyncOperation& op, const std::string& message)
    {
        Log::Error("scene load failed: " + message);
        op.m_failed = true;
        op.m_done = true;
        op.m_progress = 1.0f;
        if (SceneManager::onLoadFailed)
            SceneManager::onLoadFailed(op.m_name);
        return false;
    }
    static void Activate(AsyncOperation& op)
    {
        World& world = World::Get();
        Scene* scene = op.m_scene;
        if (op.m_mode == LoadSceneMode::Single) {
            for (Scene* s : std::vector<Scene*>(world.loadedScenes()))
                if (s != scene && s != world.persistentScene() && s->isLoaded())
                    world.UnloadScene(s);
#ifdef __GLIBC__
            malloc_trim(0); // the old scenes' pages go back to the system
#endif
        }
        if (op.m_mode == LoadSceneMode::Single || !world.activeScene())
            world.SetActiveScene(scene);
        Log::Info("scene loaded: " + op.m_name);
        world.ActivateScene(scene);
        op.m_progress = 1.0f;
        op.m_done = true;
        auto handlers = S().handlers; // a handler may add or remove handlers
        for (auto& [token, handler] : handlers)
            if (handler)
                handler(*scene, op.m_mode);
    }
};

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode)
{
    auto op = LoadSceneAsync(name, mode);
    op->m_stage = -1; // whole load at the end of this frame
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode)
{
    auto op = std::make_shared<AsyncOperation>();
    op->m_name = name;
    op->m_mode = mode;
    S().pending.push_back(op);
    return op;
}

void SceneManager::ProcessFrame()
{
    // Loads activate in the order they were asked for; a later one waits for an
    // earlier one whose activation is held.
    auto pending = S().pending;
    bool blocked = false;
    // Activation calls handlers, and a handler may call LoadScene, which appends to S().pending;
    // looping over the copy keeps that harmless, and the new request gets its first step on the
    // next call.
    for (auto& op : pending) {
        if (op->m_done)
            continue;
        // LoadScene requests read and build in the same call, then fall through to activation,
        // where they still wait if an earlier load is held.
        if (op->m_stage == -1) {
            op->m_stage = 0;
            if (!SceneLoadSteps::Step(*op) || !SceneLoadSteps::Step(*op))
                continue;
        } else if (op->m_stage < 2) {
            SceneLoadSteps::Step(*op);
            continue;
        }
        if (!blocked && op->allowSceneActivation)
            SceneLoadSteps::Activate(*op);
        else
            blocked = true;
    }
    // Prunes the shared queue, not the copy, so requests added by handlers meanwhile are kept.
    auto& list = S().pending;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& op) { return op->m_done; }), list.end());
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene(); }

Scene* SceneManager::GetSceneByName(const std::string& name)
{
    for (Scene* s : World::Get().loadedScenes())
        if (s->isLoaded() && s->name() == name && s != World::Get().persistentScene())
            return s;
    return nullptr;
}

int SceneManager::sceneCount()
{
    int n = 0;
    for (Scene* s : World::Get().loadedScenes())
        if (s->isLoaded() && s != World::Get().persistentScene())
            ++n;
    return n;
}

bool SceneManager::SceneExists(const std::string& name) { return SceneFile(name).has_value(); }

int SceneManager::AddSceneLoaded(LoadedHandler handler)
{
    // Reset leaves nextToken alone, so a token from before it cannot match a handler added later.
    const int token = S().nextToken++;
    S().handlers.emplace_back(token, std::move(handler));
    return token;
}

void SceneManager::RemoveSceneLoaded(int token)
{
    auto& h = S().handlers;
    h.erase(std::remove_if(h.begin(), h.end(), [token](const auto& p) { return p.first == token; }), h.end());
}

void SceneManager::Reset()
{
    // Scenes built for operations that will now never activate are unloaded; activated ones stay
    // with the world.
    for (auto& op : S().pending)
        if (op->m_scene && !op->m_done)
            World::Get().UnloadScene(op->m_scene);
    S().pending.clear();
    S().handlers.clear();
}

} // namespace eng
