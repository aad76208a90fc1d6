#include "engine/render/gl/GLMeshCache.h"

#include "engine/render/Mesh.h"
#include "engine/render/gl/GLDevice.h"
#include "engine/render/gl/GLHeaders.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {
// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and values outside 0..1 clamp to 0 or
// 255.
uint8_t Unorm8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
} // namespace

GLMeshCache::~GLMeshCache() { Clear(); }

const GLMesh* GLMeshCache::Get(const Mesh& mesh, Form form)
{
    if (mesh.indices().empty() || mesh.positions().empty())
        return nullptr;
    if (m_generation != GLDevice::generation()) { // a new context: the old buffers are gone with the old one
        m_meshes.clear();
        m_generation = GLDevice::generation();
    }
    GLMesh& gpu = m_meshes[Key(mesh.id(), form)];
    if (gpu.vertexArray == 0 || gpu.version != mesh.version())
        Upload(mesh, form, gpu);
    return &gpu;
}

namespace {
void WriteVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec4& colour, uint8_t* out)
{
    std::memcpy(out, &position, 12);
    std::memcpy(out + 12, &normal, 12);
    const uint8_t rgba[4] = {Unorm8(colour.r), Unorm8(colour.g), Unorm8(colour.b), Unorm8(colour.a)};
    std::memcpy(out + 24, rgba, 4);
}
} // namespace

void GLMeshCache::WriteVertices(const Mesh& mesh, uint8_t* out, size_t stride)
{
    const auto& positions = mesh.positions();
    const auto& normals = mesh.normals();
    const auto& colours = mesh.colours();
    const size_t n = positions.size();
    for (size_t i = 0; i < n; ++i, out += stride)
        WriteVertex(positions[i], i < normals.size() ? normals[i] : glm::vec3(0.0f, 1.0f, 0.0f),
                    i < colours.size() ? colours[i] : glm::vec4(1.0f), out);
}

void GLMeshCache::Facet(const Mesh& mesh, Facets& out)
{
    // Triangles meeting at a vertex in one plane (a flat mesh's quads, a box's sides)
    // keep sharing it: a split only where the facing differs by more than rounding.
    constexpr float SAME = 0.99999f;
    constexpr uint32_t NONE = ~0u;
    const auto& positions = mesh.positions();
    const auto& indices = mesh.indices();
    out.source.clear();
    out.normals.clear();
    out.indices.clear();
    out.next.clear();
    out.first.assign(positions.size(), NONE);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3& a = positions[indices[t]];
        const glm::vec3 face = glm::cross(positions[indices[t + 1]] - a, positions[indices[t + 2]] - a);
        const float length = glm::length(face);
        const glm::vec3 normal = length > 0.0f ? face / length : glm::vec3(0.0f, 1.0f, 0.0f);
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t v = indices[t + k];
            uint32_t copy = out.first[v], last = NONE;
            while (copy != NONE && glm::dot(out.normals[copy], normal) < SAME) {
                last = copy;
                copy = out.next[copy];
            }
            if (copy == NONE) {
                copy = static_cast<uint32_t>(out.source.size());
                out.source.push_back(v);
                out.normals.push_back(normal);
                out.next.push_back(NONE);
                (last == NONE ? out.first[v] : out.next[last]) = copy;
            }
            out.indices.push_back(copy);
        }
    }
}

void GLMeshCache::Weld(const Mesh& mesh, Facets& out)
{
    // At upload only: a map by the vertex's bits is quick enough.
    struct Spot {
        glm::vec3 position;
        glm::vec4 colour;
        bool operator==(const Spot& o) const { return std::memcmp(this, &o, sizeof(Spot)) == 0; }
    };
    struct SpotHash {
        size_t operator()(const Spot& s) const
        {
            uint32_t w[7];
            std::memcpy(w, &s, sizeof(w));
            size_t h = 0;
            for (uint32_t x : w)
                h = h * 1000003u ^ x;
            return h;
        }
    };
    static_assert(sizeof(Spot) == 7 * sizeof(float), "a spot is its floats");
    const auto& positions = mesh.positions();
    const auto& normals = mesh.normals();
    const auto& colours = mesh.colours();
    out.source.clear();
    out.normals.clear();
    out.indices.clear();
    std::unordered_map<Spot, uint32_t, SpotHash> shared;
    out.first.assign(positions.size(), ~0u);
    for (uint32_t v = 0; v < positions.size(); ++v) {
        const Spot spot{positions[v] + glm::vec3(0.0f), v < colours.size() ? colours[v] : glm::vec4(1.0f)}; // + 0: -0 as 0
        const auto [it, added] = shared.emplace(spot, static_cast<uint32_t>(out.source.size()));
        if (added) {
            out.source.push_back(v);
            out.normals.push_back(v < normals.size() ? normals[v] : glm::vec3(0.0f, 1.0f, 0.0f));
        }
        out.first[v] = it->second;
    }
    for (const uint32_t i : mesh.indices())
        out.indices.push_back(out.first[i]);
}

void GLMeshCache::WriteVertices(const Mesh& mesh, const Facets& facets, uint8_t* out, size_t stride)
{
    const auto& positions = mesh.positions();
    const auto& colours = mesh.colours();
    for (size_t i = 0; i < facets.source.size(); ++i, out += stride) {
        const uint32_t v = facets.source[i];
        WriteVertex(positions[v], facets.normals[i], v < colours.size() ? colours[v] : glm::vec4(1.0f), out);
    }
}

void GLMeshCache::Build(const Mesh& mesh, Form form, Arrays& out)
{
    if (form == Form::AS_MADE) {
        out.vertices.resize(mesh.positions().size() * VERTEX_BYTES);
        WriteVertices(mesh, out.vertices.data(), VERTEX_BYTES);
        out.indices = mesh.indices();
    } else {
        (form == Form::FACETED ? Facet : Weld)(mesh, m_facets);
        out.vertices.resize(m_facets.source.size() * VERTEX_BYTES);
        WriteVertices(mesh, m_facets, out.vertices.data(), VERTEX_BYTES);
        out.indices = m_facets.indices;
    }
    out.version = mesh.version();
    out.built = true;
}

const GLMeshCache::Arrays& GLMeshCache::ArraysOf(const Mesh& mesh, Form form)
{
    Arrays& a = m_arrays[Key(mesh.id(), form)];
    if (!a.built || a.version != mesh.version())
        Build(mesh, form, a);
    return a;
}

void GLMeshCache::Upload(const Mesh& mesh, Form form, GLMesh& gpu)
{
    Build(mesh, form, m_scratch);
    const std::vector<uint32_t>& indices = m_scratch.indices;
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_scratch.vertices.size()), m_scratch.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, VERTEX_BYTES, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, VERTEX_BYTES, reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, VERTEX_BYTES, reinterpret_cast<const void*>(24));
    // The instance attributes (matrices, material values): the back end points them into its instance
    // buffer before each call.
    for (GLuint a = FIRST_INSTANCE_ATTRIBUTE; a < FIRST_INSTANCE_ATTRIBUTE + INSTANCE_ATTRIBUTES; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    gpu.version = mesh.version();
    gpu.indexCount = static_cast<uint32_t>(indices.size());
    ++m_uploads;
}

void GLMeshCache::Free(GLMesh& gpu)
{
    if (gpu.vertexArray != 0 && GLDevice::Owns(m_generation)) {
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    gpu = GLMesh();
}

void GLMeshCache::Release(uint32_t meshId)
{
    for (const Form form : {Form::AS_MADE, Form::FACETED, Form::WELDED}) {
        m_arrays.erase(Key(meshId, form));
        auto it = m_meshes.find(Key(meshId, form));
        if (it == m_meshes.end())
            continue;
        Free(it->second);
        m_meshes.erase(it);
    }
}

void GLMeshCache::Clear()
{
    for (auto& [id, gpu] : m_meshes)
        Free(gpu);
    m_meshes.clear();
    m_arrays.clear();
}

} // namespace eng
