/*
 * Resolves a component's mesh lazily: Reflect, SetMeshName and SetShape only record what is wanted
 * and raise m_dirty, and the next sharedMesh() call asks MeshLibrary and caches the answer.
 * SetSharedMesh stores its mesh at once.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/render/MeshLibrary.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::Reflect(Fields& f)
{
    f.Field("mesh", m_meshName);
    m_def.Reflect(f);
    // Reflect cannot tell whether f read or wrote the members, so the cached mesh is looked up
    // again in either case.
    m_dirty = true;
}

void MeshFilter::OnValidate()
{
    if (!m_meshName.empty() && !m_def.shape.empty())
        Log::Error(gameObject().Path() + ", MeshFilter: both \"mesh\" (\"" + m_meshName + "\") and \"shape\" (\"" +
                   m_def.shape + "\") are given; the mesh asset is used");
}

const MeshPtr& MeshFilter::sharedMesh() const
{
    if (m_dirty) {
        if (!m_meshName.empty())
            m_mesh = MeshLibrary::Find(m_meshName);
        else if (!m_def.shape.empty())
            m_mesh = MeshLibrary::Shape(m_def, gameObject().Path() + ", MeshFilter");
        else
            m_mesh = nullptr;
        m_dirty = false;
    }
    return m_mesh;
}

void MeshFilter::SetSharedMesh(MeshPtr mesh)
{
    // Reflect exposes this key as "mesh", so whatever reads it back reaches the same mesh through
    // MeshLibrary::Find.
    m_meshName = MeshLibrary::KeyOf(mesh);
    m_def.shape.clear();
    m_mesh = std::move(mesh);
    m_dirty = false;
}

void MeshFilter::SetMeshName(std::string assetName)
{
    m_meshName = std::move(assetName);
    m_def.shape.clear();
    m_dirty = true;
}

void MeshFilter::SetShape(MeshDef def)
{
    m_def = std::move(def);
    m_meshName.clear();
    m_dirty = true;
}

} // namespace eng
