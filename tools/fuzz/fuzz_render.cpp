// libFuzzer target for the render data files: meshes (parsed, then built) and
// materials. The first byte picks which.
#include "FuzzSupport.h"

#include "engine/render/MaterialLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshDef.h"
#include "engine/render/MeshLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text = fuzz::Quietly(data, size);
    if (text.empty())
        return 0;
    const bool material = (text.front() & 1) != 0;
    text.remove_prefix(1);
    std::string error;
    if (material) {
        const eng::MaterialPtr m = eng::MaterialLibrary::Parse(text, "Fuzz", "materials/Fuzz.json", error);
        fuzz::Agree(m != nullptr, error);
        return 0;
    }
    eng::MeshDef def;
    const bool ok = eng::MeshLibrary::ParseDef(text, "meshes/Fuzz.json", def, error);
    fuzz::Agree(ok, error);
    if (ok) {
        error.clear();
        const eng::MeshPtr mesh = def.Build(error);
        fuzz::Agree(mesh != nullptr, error);
    }
    return 0;
}
