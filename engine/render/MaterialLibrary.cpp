#include "engine/render/MaterialLibrary.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace eng {
namespace {
using json = nlohmann::json;

// Loaded assets are owned here and live until Clear(). Instances are held weakly, so recording a
// key does not keep a material alive. The transparent comparator allows lookup by string_view
// without building a string.
struct Cache {
    std::map<std::string, MaterialPtr, std::less<>> loaded;
    std::map<std::string, std::string, std::less<>> failed; // name -> error, reported once
    std::map<std::string, std::weak_ptr<Material>, std::less<>> instances;
    size_t pruneAt = 64;
};
Cache& C()
{
    static Cache c;
    return c;
}

std::string FileOf(std::string_view name) { return "materials/" + std::string(name) + ".json"; }

// Gives the position of the matching word, which callers cast to an enum, so each word list must
// stay in the order of its enum: "lit" is 1, as is Shading::Lit.
bool Word(const json& j, std::initializer_list<const char*> words, int& out)
{
    if (!j.is_string())
        return false;
    int i = 0;
    for (const char* w : words) {
        if (j.get<std::string>() == w) {
            out = i;
            return true;
        }
        ++i;
    }
    return false;
}
} // namespace

MaterialPtr MaterialLibrary::Parse(std::string_view text, std::string name, const std::string& where, std::string& error)
{
    json j;
    if (!RenderJson::ParseObject(text, where, j, error))
        return nullptr;
    auto m = std::make_shared<Material>(std::move(name));
    auto bad = [&](const std::string& key, const std::string& what) {
        error = where + ": \"" + key + "\": " + what;
        return nullptr;
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        int word = 0;
        glm::vec4 c(0.0f);
        if (key == "colour") {
            if (!RenderJson::ReadColour(v, c))
                return bad(key, "expected \"#RRGGBB(AA)\" or [r, g, b(, a)] with channels from 0 to 1");
            m->SetColour(c);
        } else if (key == "emission") {
            if (!RenderJson::ReadColour(v, c))
                return bad(key, "expected \"#RRGGBB\" or [r, g, b] with channels from 0 to 1");
            m->SetEmission(glm::vec3(c));
        } else if (key == "texture") {
            if (!v.is_string())
                return bad(key, "expected a texture path text");
            m->SetMainTexture(v.get<std::string>());
        } else if (key == "transparency") {
            if (!Word(v, {"opaque", "transparent"}, word))
                return bad(key, "expected \"opaque\" or \"transparent\", got " + v.dump());
            m->SetTransparency(static_cast<Transparency>(word));
        } else if (key == "shading") {
            if (!Word(v, {"flat", "lit", "unlit"}, word))
                return bad(key, "expected \"flat\", \"lit\" or \"unlit\", got " + v.dump());
            m->SetShading(static_cast<Shading>(word));
        } else if (key == "gloss") {
            if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1.0))
                return bad(key, "expected a number from 0 to 1, got " + v.dump());
            m->SetGloss(v.get<float>());
        } else if (key == "doubleSided") {
            if (!v.is_boolean())
                return bad(key, "expected true or false");
            m->SetDoubleSided(v.get<bool>());
        } else if (key == "renderQueue") {
            int queue = -1;
            if (!v.is_number_integer() || !JsonInt(v, queue) || queue < 0 || queue > 5000)
                return bad(key, "expected a whole number from 0 to 5000, got " + v.dump());
            m->SetRenderQueue(queue);
        } else {
            error = where + ": unknown field \"" + key + "\"";
            return nullptr;
        }
    }
    error.clear();
    return m;
}

// Only successes are cached, so a failed load goes back to the file on the next call. A cache hit
// leaves error untouched: test the pointer, not the text.
MaterialPtr MaterialLibrary::Load(std::string_view name, std::string& error)
{
    Cache& c = C();
    if (auto it = c.loaded.find(name); it != c.loaded.end())
        return it->second;
    // '#' is kept for instance keys; an asset name containing it could not be told from one in
    // Find().
    if (name.empty() || name.find('#') != std::string_view::npos) {
        error = "material name \"" + std::string(name) + "\" is not a material asset name";
        return nullptr;
    }
    const auto file = Resources::Resolve(std::string("materials/") + std::string(name), {".json"});
    if (!file) {
        error = "no material file " + Resources::AssetDir() + "/" + FileOf(name);
        return nullptr;
    }
    const auto text = ReadFile(*file);
    if (!text) {
        error = "cannot read " + *file;
        return nullptr;
    }
    MaterialPtr m = Parse(*text, std::string(name), *file, error);
    if (m)
        c.loaded.emplace(std::string(name), m);
    return m;
}

MaterialPtr MaterialLibrary::Get(std::string_view name)
{
    Cache& c = C();
    if (auto it = c.loaded.find(name); it != c.loaded.end())
        return it->second;
    // A remembered failure is neither retried nor logged again until Clear(), though a later
    // successful Load() takes effect because the loaded map is checked first.
    if (c.failed.count(name))
        return Missing();
    std::string error;
    if (MaterialPtr m = Load(name, error))
        return m;
    Log::Error("material \"" + std::string(name) + "\": " + error);
    c.failed.emplace(std::string(name), error);
    return Missing();
}

const MaterialPtr& MaterialLibrary::Missing()
{
    // Built on first use and kept outside the cache, so Clear() does not replace it and KeyOf()
    // can recognise it by pointer.
    static const MaterialPtr missing = [] {
        auto m = std::make_shared<Material>("missing");
        m->SetColour({1, 0, 1, 1});
        m->SetShading(Shading::Unlit);
        return m;
    }();
    return missing;
}

std::string MaterialLibrary::KeyOf(const MaterialPtr& material)
{
    if (!material)
        return {};
    Cache& c = C();
    // Compares the pointer as well as the name: a clone may carry its asset's name, and an asset
    // held across Clear() is no longer the loaded one. Both go on to get an instance key, such as
    // "wood#12".
    if (auto it = c.loaded.find(material->name()); it != c.loaded.end() && it->second == material)
        return material->name();
    // Material ids are handed out from 1, so #0 does not collide with an instance's key.
    if (material == Missing())
        return "missing#0";
    std::string key = material->name() + "#" + std::to_string(material->id());
    // Sweeps out dead entries only when the map reaches the threshold, then sets the next one at
    // twice the survivors. With 64 entries and 50 still alive the next sweep comes at 100; with 10
    // alive, at 64.
    if (c.instances.size() >= c.pruneAt) {
        for (auto it = c.instances.begin(); it != c.instances.end();)
            it = it->second.expired() ? c.instances.erase(it) : std::next(it);
        c.pruneAt = std::max<size_t>(64, c.instances.size() * 2);
    }
    // Assignment rather than insertion, so asking again for the same material refreshes its one
    // entry.
    c.instances[key] = material;
    return key;
}

MaterialPtr MaterialLibrary::Find(std::string_view key)
{
    if (key.find('#') == std::string_view::npos)
        return Get(key);
    if (key == "missing#0")
        return Missing();
    Cache& c = C();
    if (auto it = c.instances.find(key); it != c.instances.end())
        if (MaterialPtr m = it->second.lock())
            return m;
    Log::Error("material \"" + std::string(key) + "\": a run-time material that no longer exists");
    return Missing();
}

std::vector<std::string> MaterialLibrary::ListNames()
{
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(Resources::AssetDir()) / "materials";
    // With the error code passed in, a missing folder gives an empty list instead of an exception.
    // Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Materials already handed out stay valid for their holders, but the next Get() builds a new
// object with a new id. Instance keys stop resolving until KeyOf() records them again.
void MaterialLibrary::Clear()
{
    Cache& c = C();
    c.loaded.clear();
    c.failed.clear();
    c.instances.clear();
    c.pruneAt = 64;
}

} // namespace eng
