#include "engine/physics/Physics.h"

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace eng {
namespace {

using nlohmann::json;

constexpr glm::vec3 DEFAULT_GRAVITY{0.0f, -9.81f, 0.0f};

// A settings file fully read before anything is applied.
struct ParsedSettings {
    // A file without a gravity field yields this default, so loading it replaces a gravity set
    // earlier.
    glm::vec3 gravity = DEFAULT_GRAVITY;
    std::vector<std::pair<int, std::string>> layers;
    std::array<uint32_t, 32> collides{};
};

// Thrown by Parse and caught in LoadSettings, which joins the field path, such as layers[2].name,
// and the complaint into one log line.
struct SettingsError {
    std::string where;
    std::string what;
};

// Turns one side of an ignored pair, an index or a name, into a layer index, or -1 when there is
// no such layer. The file's own names are searched first, because they are not yet defined in
// Layers while Parse runs.
int ResolveLayer(const json& j, const std::vector<std::pair<int, std::string>>& defined)
{
    if (j.is_number_integer()) {
        const int layer = j.get<int>();
        return layer >= 0 && layer < Layers::COUNT ? layer : -1;
    }
    if (!j.is_string())
        return -1;
    const std::string name = j.get<std::string>();
    for (const auto& [layer, n] : defined)
        if (n == name)
            return layer;
    // If layer 8 is "Enemy" and the file names 8 "Boss", then "Boss" has already given 8 above,
    // while "Enemy" ends as -1 below.
    const int existing = Layers::NameToLayer(name);
    // A name the file moves to another index no longer means the old one.
    for (const auto& [layer, n] : defined)
        if (layer == existing && n != name)
            return -1;
    return existing;
}

// Throws SettingsError at the first field it refuses. Layers are read before ignoreCollisions
// whatever their order in the file, since the pairs may use names the file defines.
ParsedSettings Parse(const json& root)
{
    ParsedSettings out;
    // Every pair collides until ignoreCollisions clears its bits; the array's initial zeros would
    // mean that nothing collides.
    out.collides.fill(~0u);
    if (!root.is_object())
        throw SettingsError{"(top)", "must be an object"};
    for (const auto& [key, value] : root.items())
        if (key != "gravity" && key != "layers" && key != "ignoreCollisions")
            throw SettingsError{key, "unknown field (known: gravity, layers, ignoreCollisions)"};

    if (auto it = root.find("gravity"); it != root.end()) {
        if (!it->is_array() || it->size() != 3)
            throw SettingsError{"gravity", "must be three numbers"};
        for (size_t k = 0; k < 3; ++k) {
            if (!(*it)[k].is_number() || !std::isfinite((*it)[k].get<double>()))
                throw SettingsError{"gravity[" + std::to_string(k) + "]", "must be a finite number"};
            out.gravity[static_cast<int>(k)] = (*it)[k].get<float>();
        }
    }
    if (auto it = root.find("layers"); it != root.end()) {
        if (!it->is_array())
            throw SettingsError{"layers", "must be a list of {\"layer\": index, \"name\": text}"};
        for (size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            const std::string where = "layers[" + std::to_string(i) + "]";
            if (!e.is_object() || !e.contains("layer") || !e.contains("name") || e.size() != 2)
                throw SettingsError{where, "must be {\"layer\": index, \"name\": text}"};
            if (!e["layer"].is_number_integer() || e["layer"].get<int>() < 0 || e["layer"].get<int>() >= Layers::COUNT)
                throw SettingsError{where + ".layer", "must be an index from 0 to 31"};
            if (!e["name"].is_string() || e["name"].get<std::string>().empty())
                throw SettingsError{where + ".name", "must be a non-empty text"};
            const int layer = e["layer"].get<int>();
            const std::string name = e["name"].get<std::string>();
            for (const auto& [l, n] : out.layers) {
                if (l == layer)
                    throw SettingsError{where + ".layer", "layer " + std::to_string(layer) + " is named twice"};
                if (n == name)
                    throw SettingsError{where + ".name", "\"" + name + "\" names two layers"};
            }
            // A name in use elsewhere may move only if an earlier entry has renamed its old layer.
            // With "Enemy" on layer 8, naming 8 "Boss" and then 9 "Enemy" passes, while the
            // reverse order throws at the entry for 9.
            const int existing = Layers::NameToLayer(name);
            bool movedAway = false;
            for (const auto& [l, n] : out.layers)
                movedAway = movedAway || l == existing;
            if (existing >= 0 && existing != layer && !movedAway)
                throw SettingsError{where + ".name", "\"" + name + "\" is already layer " + std::to_string(existing)};
            out.layers.emplace_back(layer, name);
        }
    }
    if (auto it = root.find("ignoreCollisions"); it != root.end()) {
        if (!it->is_array())
            throw SettingsError{"ignoreCollisions", "must be a list of layer pairs"};
        for (size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            const std::string where = "ignoreCollisions[" + std::to_string(i) + "]";
            if (!e.is_array() || e.size() != 2)
                throw SettingsError{where, "must be a pair of layer names"};
            const int a = ResolveLayer(e[0], out.layers);
            const int b = ResolveLayer(e[1], out.layers);
            if (a < 0)
                throw SettingsError{where + "[0]", "unknown layer " + e[0].dump()};
            if (b < 0)
                throw SettingsError{where + "[1]", "unknown layer " + e[1].dump()};
            // Both halves are cleared to keep the matrix symmetric: for the pair 3 and 5, row 3
            // loses bit 5 and row 5 loses bit 3.
            out.collides[static_cast<size_t>(a)] &= ~(1u << b);
            out.collides[static_cast<size_t>(b)] &= ~(1u << a);
        }
    }
    return out;
}

void MatrixChanged()
{
    if (PhysicsWorld* w = PhysicsWorld::Get())
        w->RefilterAll();
}

bool ValidLayer(int layer) { return layer >= 0 && layer < Layers::COUNT; }

} // namespace

Transform* RaycastHit::transform() const
{
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

// Sets one bit per known name: layers 3 and 5 give 8 + 32 = 40. If no name is known the mask is 0,
// and a ray cast with it hits nothing.
int LayerMask::GetMask(std::initializer_list<std::string_view> names)
{
    int mask = 0;
    for (std::string_view name : names) {
        const int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            Log::Warning("LayerMask: no layer is named \"" + std::string(name) + "\"");
            continue;
        }
        mask |= 1 << layer;
    }
    return mask;
}

void Physics::Init() { PhysicsWorld::Ensure(); }

void Physics::Shutdown() { PhysicsWorld::Stop(); }

bool Physics::IsRunning() { return PhysicsWorld::Get() != nullptr; }

bool Physics::LoadSettings(const std::string& assetPath)
{
    PhysicsConfig& config = Config();
    config.settingsTouched = true;
    const std::string shown = assetPath + ".json";
    const auto file = Resources::Resolve(assetPath, {".json"});
    if (!file) {
        Log::Error("physics settings: " + shown + " not found in the asset folder " + Resources::AssetDir() +
                   "; layer names and the collision matrix are left as they were");
        return false;
    }
    const auto text = ReadFile(*file);
    if (!text) {
        Log::Error("physics settings: cannot read " + *file);
        return false;
    }
    ParsedSettings parsed;
    json doc;
    if (std::string error; !ParseJson(*text, doc, error)) {
        Log::Error("physics settings " + *file + ": not valid JSON: " + error);
        return false;
    }
    try {
        parsed = Parse(doc);
    } catch (const json::exception& e) {
        Log::Error("physics settings " + *file + ": " + e.what());
        return false;
    } catch (const SettingsError& e) {
        Log::Error("physics settings " + *file + ": " + e.where + ": " + e.what);
        return false;
    }
    for (const auto& [layer, name] : parsed.layers)
        Layers::Define(layer, name);
    config.collides = parsed.collides;
    config.gravity = parsed.gravity;
    if (PhysicsWorld* w = PhysicsWorld::Get()) {
        w->SetGravity(config.gravity);
        w->RefilterAll();
    }
    return true;
}

glm::vec3 Physics::gravity() { return Config().gravity; }

void Physics::SetGravity(const glm::vec3& g)
{
    Config().gravity = g;
    Config().settingsTouched = true;
    if (PhysicsWorld* w = PhysicsWorld::Get())
        w->SetGravity(g);
}

bool Physics::queriesHitTriggers() { return Config().queriesHitTriggers; }
// A settings file has no field for this flag, so a later load leaves it as set here.
void Physics::SetQueriesHitTriggers(bool hit) { Config().queriesHitTriggers = hit; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("Physics::IgnoreLayerCollision: layers must be 0 to 31, not " + std::to_string(layer1) + " and " +
                   std::to_string(layer2));
        return;
    }
    PhysicsConfig& config = Config();
    config.settingsTouched = true;
    const uint32_t bit2 = 1u << layer2;
    const uint32_t bit1 = 1u << layer1;
    auto& row1 = config.collides[static_cast<size_t>(layer1)];
    auto& row2 = config.collides[static_cast<size_t>(layer2)];
    const uint32_t before1 = row1;
    const uint32_t before2 = row2;
    // When both layers are the same, row1 and row2 are one row and the second line merely repeats
    // the first.
    row1 = ignore ? row1 & ~bit2 : row1 | bit2;
    row2 = ignore ? row2 & ~bit1 : row2 | bit1;
    // Calls that change no bit skip the refiltering of the world.
    if (row1 != before1 || row2 != before2)
        MatrixChanged();
}

// Layers out of range answer false, the same as a colliding pair, and nothing is logged. Reading
// one row is enough because the matrix is kept symmetric.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2))
        return false;
    return (Config().collides[static_cast<size_t>(layer1)] & (1u << layer2)) == 0;
}

// Layer names stay as they are, while the trigger default also goes back to true. The settings
// count as touched afterwards.
void Physics::ResetSettings()
{
    PhysicsConfig& config = Config();
    config.collides.fill(~0u);
    config.gravity = DEFAULT_GRAVITY;
    config.queriesHitTriggers = true;
    config.settingsTouched = true;
    if (PhysicsWorld* w = PhysicsWorld::Get()) {
        w->SetGravity(config.gravity);
        w->RefilterAll();
    }
}

// Passing no list asks the world for the nearest hit alone; hit keeps its old contents when the
// result is false.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers)
{
    PhysicsWorld* w = PhysicsWorld::Get();
    return w && w->Raycast(ray, maxDistance, layerMask, triggers, &hit, nullptr);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers)
{
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers)
{
    RaycastHit hit;
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                        QueryTriggerInteraction triggers)
{
    // The world appends to the list, so old hits must go first. This also leaves it empty when no
    // world is running.
    hits.clear();
    if (PhysicsWorld* w = PhysicsWorld::Get())
        w->Raycast(ray, maxDistance, layerMask, triggers, nullptr, &hits);
    return static_cast<int>(hits.size());
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers)
{
    std::vector<RaycastHit> hits;
    RaycastAll(ray, hits, maxDistance, layerMask, triggers);
    return hits;
}

void Physics::Simulate(float dt)
{
    if (PhysicsWorld* w = PhysicsWorld::Get())
        w->Step(dt);
}

void Physics::SyncTransforms()
{
    if (PhysicsWorld* w = PhysicsWorld::Get())
        w->Sync();
}

int Physics::DebugObjectCount()
{
    const PhysicsWorld* w = PhysicsWorld::Get();
    // Zero means either an empty world or none at all; IsRunning tells them apart.
    return w ? w->ObjectCount() : 0;
}

} // namespace eng
