#pragma once
// MeshLibrary: shared meshes. Assets are mesh definitions in assets/meshes/<name>.json (a
// bottle's lathe profile, a cap, a plank), built once; shapes given inline (MeshFilter
// parameters) are built once per distinct shape. A mesh that cannot be made is reported
// once, naming the file and the field, and stands in as the "missing" unit box.
#include "engine/render/MeshDef.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class MeshLibrary {
public:
    // The named mesh asset, or Missing() after logging why it could not be made.
    static MeshPtr Get(std::string_view name);
    // As Get without logging or fallback: nullptr with error set.
    static MeshPtr Load(std::string_view name, std::string& error);
    // The mesh of an inline shape, shared by every equal one; Missing() after logging.
    // `where` names the shape's owner in the message.
    static MeshPtr Shape(const MeshDef& def, std::string_view where);
    // Reads a MeshDef from mesh file text; false with error ("<where>: <field>: <problem>").
    static bool ParseDef(std::string_view text, const std::string& where, MeshDef& out, std::string& error);
    static const MeshPtr& Missing();

    // How MeshFilter fields name a mesh: an asset by its name, any other mesh as
    // "<name>#<id>", found again while anything holds it.
    static std::string KeyOf(const MeshPtr& mesh);
    static MeshPtr Find(std::string_view key);

    // Names of the mesh files in the asset folder, sorted.
    static std::vector<std::string> ListNames();
    static void Clear();
};

} // namespace eng
