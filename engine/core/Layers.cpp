#include "engine/core/Layers.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <nlohmann/json.hpp>

#include <array>

namespace eng {
namespace {
// Indices not set here stay empty, which means unnamed.
std::array<std::string, Layers::COUNT> Defaults()
{
    std::array<std::string, Layers::COUNT> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}

void ReadTable(std::array<std::string, Layers::COUNT>& names)
{
    const auto file = Resources::Resolve("layers", {".json"});
    if (!file)
        return; // no game layers: the defaults only
    const auto text = ReadFile(*file);
    nlohmann::json doc;
    std::string error;
    if (!text || !ParseJson(*text, doc, error)) {
        Log::Error(*file + ": " + (text ? error : std::string("cannot be read")));
        return;
    }
    const auto list = doc.is_object() ? doc.find("layers") : doc.end();
    if (list == doc.end() || !list->is_array()) {
        Log::Error(*file + ": needs a \"layers\" array of {\"layer\": index, \"name\": text}");
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& e = (*list)[i];
        const bool ok = e.is_object() && e.contains("layer") && e["layer"].is_number_integer() &&
                        e.contains("name") && e["name"].is_string() && e["layer"].get<int>() >= 0 &&
                        e["layer"].get<int>() < Layers::COUNT && !e["name"].get<std::string>().empty();
        if (!ok) {
            Log::Error(*file + ": layers[" + std::to_string(i) + "] needs a layer 0..31 and a name");
            continue;
        }
        names[static_cast<size_t>(e["layer"].get<int>())] = e["name"].get<std::string>();
    }
}

bool g_loaded = false;

std::array<std::string, Layers::COUNT>& Storage()
{
    static std::array<std::string, Layers::COUNT> names = Defaults();
    return names;
}

std::array<std::string, Layers::COUNT>& Names()
{
    if (!g_loaded) {
        // Set before reading, so a missing or broken file is tried once and not at each lookup.
        g_loaded = true;
        ReadTable(Storage());
    }
    return Storage();
}
} // namespace

void Layers::Reload()
{
    Storage() = Defaults();
    g_loaded = false;
}

int Layers::NameToLayer(std::string_view name)
{
    const auto& names = Names();
    // If two layers share a name, the lowest index is returned.
    for (int i = 0; i < COUNT; ++i)
        if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer)
{
    static const std::string none;
    return layer >= 0 && layer < COUNT ? Names()[static_cast<size_t>(layer)] : none;
}

bool Layers::Define(int layer, std::string name)
{
    if (layer < 0 || layer >= COUNT || name.empty())
        return false;
    // Names() makes sure the file has been read first; a later read could otherwise overwrite this
    // name.
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

} // namespace eng
