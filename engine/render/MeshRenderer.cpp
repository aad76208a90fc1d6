/*
 * Finds the mesh to draw, and its bounds, through the object's MeshFilter, which is looked up when
 * first needed and then remembered.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/MeshFilter.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshRenderer)

MeshFilter* MeshRenderer::meshFilter() const
{
    MeshFilter* f = m_filter.Get();
    // While none is found the lookup repeats on each call, so a filter added later is picked up.
    if (!f) {
        f = GetComponent<MeshFilter>();
        m_filter = f;
    }
    return f;
}

const Mesh* MeshRenderer::drawMesh() const
{
    const MeshFilter* f = meshFilter();
    return f ? f->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::localBounds() const
{
    const Mesh* mesh = drawMesh();
    return mesh ? mesh->bounds() : Bounds();
}

} // namespace eng
