#include "engine/render/NullRenderBackend.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace eng {

void NullRenderBackend::BeginFrame(int width, int height)
{
    ++m_frames;
    m_frameDraws = 0;
    m_surface = {width, height};
    // m_lastPass is left alone until the next BeginPass, so a frame without passes keeps the
    // earlier records.
    m_framePasses.clear();
}

void NullRenderBackend::BeginPass(const CameraPass& pass)
{
    ++m_passes;
    m_framePasses.push_back(pass);
    m_lastPass.clear();
}

void NullRenderBackend::Draw(const DrawItem& item)
{
    ++m_draws;
    ++m_frameDraws;
    Record r;
    r.meshId = item.meshId;
    r.meshName = item.mesh ? item.mesh->name() : std::string();
    r.materialName = item.material ? item.material->name() : std::string();
    r.sortKey = item.sortKey;
    r.depth = item.depth;
    r.transparent = item.material && item.material->isTransparent();
    r.world = item.world;
    m_lastPass.push_back(std::move(r));
}

void NullRenderBackend::Reset() { *this = NullRenderBackend(m_recordDraws); }

} // namespace eng
