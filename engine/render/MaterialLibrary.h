#pragma once
// MaterialLibrary: materials by name from assets/materials/<name>.json, loaded once and
// shared. A material that cannot be loaded is reported once (one error line naming the
// file and the problem) and stands in as the magenta "missing" material, so the fault
// shows on screen and nothing crashes.
//
//   { "colour": "#3FA34D80", "transparency": "transparent", "shading": "flat",
//     "texture": "Textures/wood", "emission": [0, 0, 0], "gloss": 0.6 }
#include "engine/render/Material.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class MaterialLibrary {
public:
    // The named material, or Missing() after logging why it could not be loaded.
    static MaterialPtr Get(std::string_view name);
    // As Get without logging or fallback: nullptr with error set.
    static MaterialPtr Load(std::string_view name, std::string& error);
    // A material from file text; nullptr with error ("<where>: <field>: <problem>").
    static MaterialPtr Parse(std::string_view text, std::string name, const std::string& where, std::string& error);
    // Magenta, unlit, opaque: drawn wherever a material is missing.
    static const MaterialPtr& Missing();

    // How renderer fields name a material: an asset by its name, a material made at run
    // time (an instance) as "<name>#<id>", found again while anything holds it, so
    // copies of an object share their original's instance.
    static std::string KeyOf(const MaterialPtr& material);
    // By key; an asset name loads as Get does. An instance key that is no longer held
    // gives Missing() (logged).
    static MaterialPtr Find(std::string_view key);

    // Names of the material files in the asset folder, sorted.
    static std::vector<std::string> ListNames();
    // Forgets every loaded material and failure (tests, asset folder changes).
    static void Clear();
};

} // namespace eng
