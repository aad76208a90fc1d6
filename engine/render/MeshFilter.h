#pragma once
// MeshFilter: which mesh an object shows. Either a mesh asset by name
// ({"type": "MeshFilter", "mesh": "bottle_classic"}) or a shape with its parameters
// ({"type": "MeshFilter", "shape": "plank", "size": [2, 0.1, 0.4]}); see MeshDef for
// the parameter fields. Meshes are shared through MeshLibrary.
#include "engine/core/Component.h"
#include "engine/render/MeshDef.h"

#include <string>

namespace eng {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    void Reflect(Fields& f) override;
    // Giving both an asset and a shape is an authoring fault: reported, the asset wins.
    void OnValidate() override;

    // Resolved on first use; the "missing" box when the asset or shape is broken, and
    // nullptr when neither is given.
    const MeshPtr& sharedMesh() const;
    // A mesh made in code; copies of the object share it.
    void SetSharedMesh(MeshPtr mesh);
    const std::string& meshName() const { return m_meshName; }
    void SetMeshName(std::string assetName);
    const MeshDef& shape() const { return m_def; }
    void SetShape(MeshDef def);

private:
    std::string m_meshName;
    MeshDef m_def;
    mutable MeshPtr m_mesh;
    mutable bool m_dirty = true;
};

} // namespace eng
