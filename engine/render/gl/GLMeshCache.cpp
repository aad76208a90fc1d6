#include "engine/render/gl/GLMeshCache.h"

#include "engine/render/Mesh.h"
#include "engine/render/gl/GLDevice.h"
#include "engine/render/gl/GLHeaders.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {
uint8_t Unorm8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
} // namespace

GLMeshCache::~GLMeshCache() { Clear(); }

const GLMesh* GLMeshCache::Get(const Mesh& mesh)
{
    if (mesh.indices().empty() || mesh.positions().empty())
        return nullptr;
    if (m_generation != GLDevice::generation()) { // a new context: the old buffers are gone with the old one
        m_meshes.clear();
        m_generation = GLDevice::generation();
    }
    GLMesh& gpu = m_meshes[mesh.id()];
    if (gpu.vertexArray == 0 || gpu.version != mesh.version())
        Upload(mesh, gpu);
    return &gpu;
}

void GLMeshCache::WriteVertices(const Mesh& mesh, uint8_t* out, size_t stride)
{
    const auto& positions = mesh.positions();
    const auto& normals = mesh.normals();
    const auto& colours = mesh.colours();
    const size_t n = positions.size();
    for (size_t i = 0; i < n; ++i, out += stride) {
        const glm::vec3 normal = i < normals.size() ? normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec4 colour = i < colours.size() ? colours[i] : glm::vec4(1.0f);
        std::memcpy(out, &positions[i], 12);
        std::memcpy(out + 12, &normal, 12);
        const uint8_t rgba[4] = {Unorm8(colour.r), Unorm8(colour.g), Unorm8(colour.b), Unorm8(colour.a)};
        std::memcpy(out + 24, rgba, 4);
    }
}

void GLMeshCache::Upload(const Mesh& mesh, GLMesh& gpu)
{
    m_scratch.resize(mesh.positions().size() * VERTEX_BYTES);
    WriteVertices(mesh, m_scratch.data(), VERTEX_BYTES);
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_scratch.size()), m_scratch.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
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
    gpu.indexCount = static_cast<uint32_t>(mesh.indices().size());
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
    auto it = m_meshes.find(meshId);
    if (it == m_meshes.end())
        return;
    Free(it->second);
    m_meshes.erase(it);
}

void GLMeshCache::Clear()
{
    for (auto& [id, gpu] : m_meshes)
        Free(gpu);
    m_meshes.clear();
}

} // namespace eng
