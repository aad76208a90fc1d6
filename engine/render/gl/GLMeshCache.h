#pragma once
// GLMeshCache: the GPU copies of meshes, keyed by Mesh::id and refreshed when
// Mesh::version changes. One vertex array per mesh with interleaved position, normal and
// colour (8-bit) and 32-bit indices; beside it, for the programs that need no mesh
// normals, a faceted copy (lit per vertex with each triangle's normal) or a welded one
// (normals from screen derivatives: vertices at one spot shared, fewer to shade). Released when the render system reports the
// mesh gone. Needs a current context.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Mesh;

struct GLMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    uint32_t version = 0;
    uint32_t indexCount = 0;
};

class GLMeshCache {
public:
    GLMeshCache() = default;
    ~GLMeshCache();
    GLMeshCache(const GLMeshCache&) = delete;
    GLMeshCache& operator=(const GLMeshCache&) = delete;

    // The current GPU copy, uploaded first when missing or stale; nullptr for an empty mesh.
    enum class Form { AS_MADE, FACETED, WELDED }; // see Facet and Weld
    const GLMesh* Get(const Mesh& mesh, Form form = Form::AS_MADE);
    void Release(uint32_t meshId);
    void Clear();

    size_t size() const { return m_meshes.size(); }
    // Uploads since the last ResetCounters.
    int uploads() const { return m_uploads; }
    void ResetCounters() { m_uploads = 0; }

    static constexpr int VERTEX_BYTES = 28; // 3 + 3 floats, 4 bytes of colour
    // Writes the mesh's vertices as the cache stores them (VERTEX_BYTES each) every
    // `stride` bytes from `out`.
    static void WriteVertices(const Mesh& mesh, uint8_t* out, size_t stride);
    // The mesh with each vertex's normal replaced by the face normal of its triangles
    // (in the mesh's space): a vertex is split where triangles facing different ways
    // share it. Index i of the result draws the triangle corner that index i of the mesh
    // does, so index ranges stay valid. source: the mesh's vertex each new one copies.
    struct Facets {
        std::vector<uint32_t> source;
        std::vector<glm::vec3> normals;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> first, next; // scratch: a source vertex's first copy, a copy's next
    };
    static void Facet(const Mesh& mesh, Facets& out);
    // The mesh with the vertices of equal position and colour shared (their normals and
    // texture coordinates are dropped): the same triangles for programs that take the
    // facing from screen derivatives, in fewer vertices.
    static void Weld(const Mesh& mesh, Facets& out);
    // The faceted or welded vertices as WriteVertices writes the mesh's own.
    static void WriteVertices(const Mesh& mesh, const Facets& facets, uint8_t* out, size_t stride);
    // A copy's vertices (VERTEX_BYTES each) and indices as uploaded, kept on the CPU for
    // the merged buffers built from them (a moving item rebuilds its run every frame).
    struct Arrays {
        uint32_t version = 0;
        bool built = false;
        std::vector<uint8_t> vertices;
        std::vector<uint32_t> indices;
        size_t vertexCount() const { return vertices.size() / VERTEX_BYTES; }
    };
    const Arrays& ArraysOf(const Mesh& mesh, Form form);
    // Locations 3..11: an instance's world matrix (4 columns), normal matrix (3), then
    // its material's colour and its emission with the gloss.
    static constexpr unsigned FIRST_INSTANCE_ATTRIBUTE = 3;
    static constexpr unsigned INSTANCE_ATTRIBUTES = 9;
    static constexpr int INSTANCE_FLOATS = 16 + 9 + 4 + 4;

private:
    void Build(const Mesh& mesh, Form form, Arrays& out);
    void Upload(const Mesh& mesh, Form form, GLMesh& gpu);
    void Free(GLMesh& gpu);
    static uint64_t Key(uint32_t meshId, Form form) { return (static_cast<uint64_t>(meshId) << 2) | static_cast<uint64_t>(form); }

    std::unordered_map<uint64_t, GLMesh> m_meshes;
    std::unordered_map<uint64_t, Arrays> m_arrays;
    Arrays m_scratch;
    Facets m_facets;
    uint32_t m_generation = 0; // the context the buffers belong to
    int m_uploads = 0;
};

} // namespace eng
