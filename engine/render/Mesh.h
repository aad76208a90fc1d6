#pragma once
// Mesh: triangles with per-vertex positions, normals, texture coordinates and optional
// colours, their bounds in the mesh's own space, and a run-unique id and a version that
// a GPU back end keys its buffers on. Front faces wind clockwise seen from the front
// (left-handed), so cross(b - a, c - a) points out of the surface.
#include "engine/render/Bounds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A range of the index list drawn with one material slot.
struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

// The mesh's arrays. normals and uv match positions in length (or are empty);
// colours are optional (empty: white).
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> colours;
    std::vector<uint32_t> indices;     // three per triangle
    std::vector<SubMesh> subMeshes;    // empty: one sub-mesh over all indices
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // Unique for the run; never reused, so a back end may cache by it.
    uint32_t id() const { return m_id; }
    // Changes whenever the arrays change.
    uint32_t version() const { return m_version; }

    const MeshData& data() const { return m_data; }
    const std::vector<glm::vec3>& positions() const { return m_data.positions; }
    const std::vector<glm::vec3>& normals() const { return m_data.normals; }
    const std::vector<glm::vec2>& uv() const { return m_data.uv; }
    const std::vector<glm::vec4>& colours() const { return m_data.colours; }
    const std::vector<uint32_t>& indices() const { return m_data.indices; }
    size_t vertexCount() const { return m_data.positions.size(); }
    size_t triangleCount() const { return m_data.indices.size() / 3; }
    int subMeshCount() const;
    SubMesh GetSubMesh(int index) const; // clamped to the last one

    // Replaces the arrays and recomputes the bounds. Malformed data (index out of range,
    // array lengths that disagree, sub-meshes past the end) is refused: the mesh keeps
    // its old arrays and the reason is returned (empty on success).
    std::string SetData(MeshData data);
    // A copy with a new id (gameplay edits of a shared mesh go to a copy).
    std::shared_ptr<Mesh> Clone(std::string name) const;

    // Local bounds: the box around every vertex (zero at the origin when empty).
    const Bounds& bounds() const { return m_bounds; }
    void RecalculateBounds();
    // Smooth normals: area-weighted face normals summed at shared vertices.
    void RecalculateNormals();
    // Unshares every vertex so each triangle carries its face normal: the faceted look.
    void MakeFlat();

    // Coarser stand-ins for when the mesh is small on screen (a lathe turned through
    // fewer steps), coarsest first. Each is drawn in place of the whole mesh while its
    // widest ring spans at most `mostPixels` pixels of radius; they lapse when the arrays
    // change.
    struct Detail {
        std::shared_ptr<const Mesh> mesh;
        float mostPixels = 0.0f;
    };
    void SetCoarser(std::vector<Detail> coarser);
    const std::vector<Detail>& coarser() const;

    // Why data would be refused; empty when it is well formed.
    static std::string Check(const MeshData& data);

    // Ids of meshes destroyed since the last call, for back ends to free their buffers.
    static void TakeReleased(std::vector<uint32_t>& out);

private:
    std::string m_name;
    uint32_t m_id = 0;
    uint32_t m_version = 1;
    MeshData m_data;
    Bounds m_bounds;
    std::vector<Detail> m_coarser;
    uint32_t m_coarserVersion = 0; // the version they stand in for
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace eng
