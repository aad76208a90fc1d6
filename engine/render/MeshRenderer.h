#pragma once
// MeshRenderer: draws the mesh of the object's MeshFilter with its materials; material
// slot i goes to sub-mesh i (extra slots draw the last sub-mesh again).
#include "engine/render/Renderer.h"

namespace eng {

class MeshFilter;

class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;
    // The mesh's bounds; a zero box at the object's origin without a mesh.
    Bounds localBounds() const override;
    const Mesh* drawMesh() const override;
    MeshFilter* meshFilter() const;

private:
    mutable Ref<MeshFilter> m_filter;
};

} // namespace eng
