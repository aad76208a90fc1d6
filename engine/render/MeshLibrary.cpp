/*
 * Turns mesh names and shape definitions into shared meshes held in one process-wide cache. Get
 * answers from the cache or goes through Load, which resolves the file, parses and checks it with
 * ParseDef, then builds and stores the mesh; Shape needs no file and looks up by MeshDef::Key.
 * KeyOf and Find are a pair, one turning a mesh into a string and the other turning it back, with
 * a '#' in the string setting other meshes apart from assets.
 */
#include "engine/render/MeshLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshBuilders.h"
#include "engine/render/RenderJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>

namespace eng {
namespace {
struct Cache {
    std::map<std::string, MeshPtr, std::less<>> assets;
    std::map<std::string, MeshPtr, std::less<>> shapes; // by MeshDef::Key
    // Errors under "asset:" and "shape:" prefixes, so that an asset name and a shape key cannot
    // collide.
    std::map<std::string, std::string, std::less<>> failed;
    // Weak, so that handing out a key does not keep a run-time mesh alive.
    std::map<std::string, std::weak_ptr<Mesh>, std::less<>> others;
    size_t pruneAt = 64;
};
Cache& C()
{
    static Cache c;
    return c;
}
} // namespace

bool MeshLibrary::ParseDef(std::string_view text, const std::string& where, MeshDef& out, std::string& error)
{
    nlohmann::json j;
    if (!RenderJson::ParseObject(text, where, j, error))
        return false;
    // Filled as a local, so out is untouched when reading or checking fails.
    MeshDef def;
    if (!RenderJson::ReadFields(j, [&](Fields& f) { def.Reflect(f); }, error)) {
        error = where + ": " + error;
        return false;
    }
    if (std::string problem = def.Check(); !problem.empty()) {
        error = where + ": " + problem;
        return false;
    }
    out = std::move(def);
    return true;
}

MeshPtr MeshLibrary::Load(std::string_view name, std::string& error)
{
    Cache& c = C();
    if (auto it = c.assets.find(name); it != c.assets.end())
        return it->second;
    // Find takes a '#' to mean a run-time key, so an asset with one in its name could not be found
    // again.
    if (name.empty() || name.find('#') != std::string_view::npos) {
        error = "mesh name \"" + std::string(name) + "\" is not a mesh asset name";
        return nullptr;
    }
    const auto file = Resources::Resolve("meshes/" + std::string(name), {".json"});
    if (!file) {
        error = "no mesh file " + Resources::AssetDir() + "/meshes/" + std::string(name) + ".json";
        return nullptr;
    }
    const auto text = ReadFile(*file);
    if (!text) {
        error = "cannot read " + *file;
        return nullptr;
    }
    MeshDef def;
    if (!ParseDef(*text, *file, def, error))
        return nullptr;
    MeshPtr mesh = def.Build(error);
    if (!mesh) {
        error = *file + ": " + error;
        return nullptr;
    }
    mesh->SetName(std::string(name));
    c.assets.emplace(std::string(name), mesh);
    return mesh;
}

MeshPtr MeshLibrary::Get(std::string_view name)
{
    Cache& c = C();
    if (auto it = c.assets.find(name); it != c.assets.end())
        return it->second;
    // A known failure is answered without touching the file until Clear. Load does not consult
    // this record, and a mesh it manages to load later wins, because assets are looked up first.
    const std::string failKey = "asset:" + std::string(name);
    if (c.failed.count(failKey))
        return Missing();
    std::string error;
    if (MeshPtr m = Load(name, error))
        return m;
    Log::Error("mesh \"" + std::string(name) + "\": " + error);
    c.failed.emplace(failKey, error);
    return Missing();
}

MeshPtr MeshLibrary::Shape(const MeshDef& def, std::string_view where)
{
    Cache& c = C();
    const std::string key = def.Key();
    if (auto it = c.shapes.find(key); it != c.shapes.end())
        return it->second;
    std::string error;
    MeshPtr mesh = def.Build(error);
    if (!mesh) {
        // Reported once per shape and owner: a broken template instantiated many times
        // gives one line.
        const std::string failKey = "shape:" + key + "@" + std::string(where);
        // Only the message is held back; a broken shape goes through Build again on each call.
        if (!c.failed.count(failKey)) {
            Log::Error(std::string(where) + ": mesh shape: " + error);
            c.failed.emplace(failKey, error);
        }
        return Missing();
    }
    c.shapes.emplace(key, mesh);
    return mesh;
}

const MeshPtr& MeshLibrary::Missing()
{
    // Lives outside the cache, so Clear leaves it alone and the returned reference stays valid.
    static const MeshPtr missing = [] {
        MeshPtr m = BuildBox(glm::vec3(1.0f));
        m->SetName("missing");
        return m;
    }();
    return missing;
}

std::string MeshLibrary::KeyOf(const MeshPtr& mesh)
{
    if (!mesh)
        return {};
    Cache& c = C();
    // The name alone is not enough: a run-time mesh may carry an asset's name, so the pointer must
    // match too.
    if (auto it = c.assets.find(mesh->name()); it != c.assets.end() && it->second == mesh)
        return mesh->name();
    if (mesh == Missing())
        return "missing#0";
    std::string key = mesh->name() + "#" + std::to_string(mesh->id());
    // Dead entries are swept only at the limit, which then moves to twice the survivors: 64
    // entries with 40 alive give a limit of 80, with 10 alive it stays 64. This keeps the sweep
    // from running on every call.
    if (c.others.size() >= c.pruneAt) {
        for (auto it = c.others.begin(); it != c.others.end();)
            it = it->second.expired() ? c.others.erase(it) : std::next(it);
        c.pruneAt = std::max<size_t>(64, c.others.size() * 2);
    }
    c.others[key] = mesh;
    return key;
}

MeshPtr MeshLibrary::Find(std::string_view key)
{
    if (key.find('#') == std::string_view::npos)
        return Get(key);
    if (key == "missing#0")
        return Missing();
    Cache& c = C();
    if (auto it = c.others.find(key); it != c.others.end())
        if (MeshPtr m = it->second.lock())
            return m;
    Log::Error("mesh \"" + std::string(key) + "\": a run-time mesh that no longer exists");
    return Missing();
}

std::vector<std::string> MeshLibrary::ListNames()
{
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(Resources::AssetDir()) / "meshes";
    // With ec given, a folder that cannot be opened yields an empty list instead of an exception.
    // Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Meshes held elsewhere live on, but a former asset is then keyed by KeyOf as "<name>#<id>".
void MeshLibrary::Clear()
{
    Cache& c = C();
    c.assets.clear();
    c.shapes.clear();
    c.failed.clear();
    c.others.clear();
    c.pruneAt = 64;
}

} // namespace eng
