#include "engine/render/Mesh.h"

#include <algorithm>

namespace eng {
namespace {
// Starts at 1, so the first mesh does not get the member's default id of 0.
uint32_t g_nextId = 1;
// Never destroyed: meshes held by static caches may die after it at exit.
std::vector<uint32_t>& Released()
{
    static auto* ids = new std::vector<uint32_t>();
    return *ids;
}
} // namespace

Mesh::Mesh(std::string name) : m_name(std::move(name)), m_id(g_nextId++) {}

Mesh::~Mesh() { Released().push_back(m_id); }

void Mesh::TakeReleased(std::vector<uint32_t>& out)
{
    // Appends to whatever the caller already holds, then empties the list, so an id is handed over
    // once and a second caller would not see it.
    out.insert(out.end(), Released().begin(), Released().end());
    Released().clear();
}

int Mesh::subMeshCount() const
{
    return m_data.subMeshes.empty() ? 1 : static_cast<int>(m_data.subMeshes.size());
}

SubMesh Mesh::GetSubMesh(int index) const
{
    // Must come before the clamp, whose upper bound would be -1 with no sub-meshes. With three of
    // them, index 7 gives the last and -2 the first.
    if (m_data.subMeshes.empty())
        return SubMesh{0, static_cast<uint32_t>(m_data.indices.size())};
    const size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(m_data.subMeshes.size()) - 1));
    return m_data.subMeshes[i];
}

std::string Mesh::Check(const MeshData& d)
{
    const size_t n = d.positions.size();
    if (!d.normals.empty() && d.normals.size() != n)
        return "normals: " + std::to_string(d.normals.size()) + " for " + std::to_string(n) + " positions";
    if (!d.uv.empty() && d.uv.size() != n)
        return "uv: " + std::to_string(d.uv.size()) + " for " + std::to_string(n) + " positions";
    if (!d.colours.empty() && d.colours.size() != n)
        return "colours: " + std::to_string(d.colours.size()) + " for " + std::to_string(n) + " positions";
    if (d.indices.size() % 3 != 0)
        return "index count " + std::to_string(d.indices.size()) + " is not a multiple of 3";
    for (size_t i = 0; i < d.indices.size(); ++i)
        if (d.indices[i] >= n)
            return "index " + std::to_string(i) + " is " + std::to_string(d.indices[i]) + ", past the " +
                   std::to_string(n) + " positions";
    for (size_t i = 0; i < d.subMeshes.size(); ++i) {
        const SubMesh& s = d.subMeshes[i];
        // Added in 64 bits because a 32-bit sum could wrap: start 4294967295 (a multiple of 3)
        // plus count 3 would come out as 2 and pass.
        if (s.indexStart % 3 != 0 || s.indexCount % 3 != 0 ||
            static_cast<uint64_t>(s.indexStart) + s.indexCount > d.indices.size())
            return "sub-mesh " + std::to_string(i) + " does not cover whole triangles of the index list";
    }
    return {};
}

std::string Mesh::SetData(MeshData data)
{
    std::string error = Check(data);
    if (!error.empty())
        return error;
    m_data = std::move(data);
    ++m_version;
    RecalculateBounds();
    return {};
}

std::shared_ptr<Mesh> Mesh::Clone(std::string name) const
{
    // The copy has its own id, so its version can start again at 1 without clashing with the
    // source's cached buffers.
    auto copy = std::make_shared<Mesh>(std::move(name));
    copy->m_data = m_data;
    copy->m_bounds = m_bounds;
    return copy;
}

void Mesh::SetCoarser(std::vector<Detail> coarser)
{
    m_coarser = std::move(coarser);
    m_coarserVersion = m_version;
}

const std::vector<Mesh::Detail>& Mesh::coarser() const
{
    static const std::vector<Detail> NONE;
    return m_coarserVersion == m_version ? m_coarser : NONE;
}

void Mesh::RecalculateBounds()
{
    if (m_data.positions.empty()) {
        m_bounds = Bounds();
        return;
    }
    // Seeded from a real vertex, not zero, so a mesh away from the origin does not get a box
    // stretched to reach it.
    glm::vec3 lo = m_data.positions.front(), hi = lo;
    for (const glm::vec3& p : m_data.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    m_bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals()
{
    // Sums are per index, so vertices that share a position but not an index, as at a uv seam, are
    // smoothed separately. A vertex that no triangle with area uses keeps a zero sum and ends up
    // pointing along +y.
    std::vector<glm::vec3> normals(m_data.positions.size(), glm::vec3(0.0f));
    const auto& p = m_data.positions;
    const auto& idx = m_data.indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        // The unnormalised cross product weighs each face by its area.
        const glm::vec3 n = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        for (int k = 0; k < 3; ++k)
            normals[idx[t + k]] += n;
    }
    for (glm::vec3& n : normals) {
        const float len = glm::length(n);
        n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    }
    m_data.normals = std::move(normals);
    ++m_version;
}

void Mesh::MakeFlat()
{
    // Built aside because d still refers to m_data, which is read until the final move. A cube of
    // 8 positions and 36 indices becomes 36 vertices.
    MeshData flat;
    const MeshData& d = m_data;
    const size_t n = d.indices.size();
    flat.positions.reserve(n);
    flat.normals.reserve(n);
    if (!d.uv.empty())
        flat.uv.reserve(n);
    if (!d.colours.empty())
        flat.colours.reserve(n);
    flat.indices.reserve(n);
    flat.subMeshes = d.subMeshes; // index ranges stay the same: index i becomes vertex i
    for (size_t t = 0; t + 2 < n; t += 3) {
        const glm::vec3& a = d.positions[d.indices[t]];
        const glm::vec3& b = d.positions[d.indices[t + 1]];
        const glm::vec3& c = d.positions[d.indices[t + 2]];
        glm::vec3 face = glm::cross(b - a, c - a);
        const float len = glm::length(face);
        face = len > 0.0f ? face / len : glm::vec3(0, 1, 0);
        for (int k = 0; k < 3; ++k) {
            const uint32_t src = d.indices[t + k];
            flat.indices.push_back(static_cast<uint32_t>(flat.positions.size()));
            flat.positions.push_back(d.positions[src]);
            flat.normals.push_back(face);
            if (!d.uv.empty())
                flat.uv.push_back(d.uv[src]);
            if (!d.colours.empty())
                flat.colours.push_back(d.colours[src]);
        }
    }
    m_data = std::move(flat);
    ++m_version;
}

} // namespace eng
