#include "engine/render/gl/GLRenderBackend.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/InsertionSort.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/GLDevice.h"
#include "engine/render/gl/GLHeaders.h"
#include "engine/render/gl/GLShaderSources.h"
#include "engine/render/gl/Overlay.h"
#include "engine/render/gl/RenderSettings.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace {
// A triangle strip over the unit square from (-1, -1) to (1, 1).
constexpr float QUAD[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
constexpr int SHADOW_FLOATS = 11;  // centre xyz, l11, l21, l22, strength, clip rectangle
constexpr int PARTICLE_BYTES = 24; // position xyz, size, rotation, colour rgba8
constexpr float SHADOW_LIFT = 0.003f;
// Meshes of at most this many vertices are merged into one call per program; larger ones
// (bottles, caps) stay instanced, where a moving one does not rebuild a merged buffer.
constexpr size_t MERGE_MOST_VERTICES = 512;

// The pixels of the window whose centres lie strictly inside a rectangle (the ones its
// quad paints), within x0..x1, y0..y1: x0, y0 (first) and x1, y1 (past the last).
glm::ivec4 PaintedPixels(const glm::vec4& r, int x0, int y0, int x1, int y1)
{
    return {std::max(static_cast<int>(std::floor(r.x - 0.5f)) + 1, x0),
            std::max(static_cast<int>(std::floor(r.y - 0.5f)) + 1, y0),
            std::min(static_cast<int>(std::ceil(r.z - 0.5f)), x1), std::min(static_cast<int>(std::ceil(r.w - 0.5f)), y1)};
}

// A merged vertex: the mesh cache's vertex, then the instance values.
constexpr size_t MERGED_VERTEX_BYTES = GLMeshCache::VERTEX_BYTES + GLMeshCache::INSTANCE_FLOATS * sizeof(float);
constexpr size_t MERGE_KEY_HEAD = 4; // mesh id, version, index start and count

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

uint8_t Unorm8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Uniform3(int location, const glm::vec3& v) { glUniform3f(location, v.x, v.y, v.z); }
void Uniform4(int location, const glm::vec4& v) { glUniform4f(location, v.x, v.y, v.z, v.w); }
void UniformMatrix(int location, const glm::mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m)); }

// Returns start, inverse range and density. With start 10 and end 60 the middle value is 1 / 50 =
// 0.02. The caller must pass fog as true only when fogEnd is above fogStart, as RenderPass does,
// or the division breaks; without fog a zero density goes out.
glm::vec3 FogParams(const RenderSettings& s, bool fog)
{
    if (!fog)
        return glm::vec3(0.0f);
    return {s.fogStart, 1.0f / (s.fogEnd - s.fogStart), std::clamp(s.fogDensity, 0.0f, 1.0f)};
}

std::unique_ptr<Mesh> MakeGroundMesh()
{
    // A unit square in the xz plane facing up, scaled out to the far plane per pass.
    MeshData d;
    d.positions = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    d.normals.assign(4, glm::vec3(0, 1, 0));
    d.indices = {0, 1, 2, 0, 2, 3};
    auto mesh = std::make_unique<Mesh>("Ground");
    mesh->SetData(std::move(d));
    return mesh;
}
// An instance's attributes: the world matrix, then the normal matrix, by columns; the
// colour; the emission and the gloss.
void WriteInstance(const glm::mat4& world, const glm::vec4& colour, const glm::vec3& emission, float gloss, float* out)
{
    std::memcpy(out, glm::value_ptr(world), 16 * sizeof(float));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    std::memcpy(out + 16, glm::value_ptr(normalMatrix), 9 * sizeof(float));
    std::memcpy(out + 25, glm::value_ptr(colour), 4 * sizeof(float));
    std::memcpy(out + 29, glm::value_ptr(emission), 3 * sizeof(float));
    out[32] = gloss;
}

void WriteInstance(const glm::mat4& world, const Material& m, float* out)
{
    WriteInstance(world, m.colour(), m.emission(), std::clamp(m.gloss(), 0.0f, 1.0f), out);
}
} // namespace

// Gives the engine a system whose Present draws the overlay pass. It holds a plain reference, so
// it must be unregistered before the backend goes away.
class GLRenderBackend::Presenter final : public EngineSystem {
public:
    explicit Presenter(GLRenderBackend& backend) : m_backend(backend) {}
    void Present() override { m_backend.DrawOverlayPass(); }

private:
    GLRenderBackend& m_backend;
};

GLRenderBackend::GLRenderBackend()
{
    // Room for the interface's opaque rectangles of any page: none grows in a steady frame.
    m_occluders.reserve(256);
    m_painted.reserve(256);
    m_uncovered.reserve(1024);
    m_bandEdges.reserve(514);
    m_runs.reserve(256);
    m_floors.reserve(MAX_FLOORS);
    m_occluderData.reserve(256 * 12);
}

std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(std::string& error)
{
    if (GLDevice::generation() == 0) {
        error = "no OpenGL context is current";
        return nullptr;
    }
    std::unique_ptr<GLRenderBackend> backend(new GLRenderBackend());
    if (!backend->Init(error))
        return nullptr;
    // Registered only after Init has succeeded, so the engine is not given a presenter for a
    // half-built backend.
    backend->m_presenter = std::make_unique<Presenter>(*backend);
    Engine::AddSystem(backend->m_presenter.get());
    return backend;
}

GLRenderBackend::~GLRenderBackend()
{
    if (m_presenter)
        Engine::RemoveSystem(m_presenter.get());
    if (GLDevice::Owns(m_generation)) {
        const GLuint arrays[] = {m_quadArray, m_shadowArray, m_particleArray, m_skyArray, m_occluderArray};
        const GLuint buffers[] = {m_quadBuffer,    m_shadowBuffer,   m_particleBuffer, m_skyBuffer,
                                  m_skyIndexBuffer, m_instanceBuffer, m_occluderBuffer};
        glDeleteVertexArrays(5, arrays);
        glDeleteBuffers(7, buffers);
        for (MergedDraw& d : m_merged)
            if (d.vertexArray != 0) {
                const GLuint merged[] = {d.vertexBuffer, d.indexBuffer};
                glDeleteVertexArrays(1, &d.vertexArray);
                glDeleteBuffers(2, merged);
            }
    }
}

bool GLRenderBackend::Init(std::string& error)
{
    m_generation = GLDevice::generation();
    const auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    m_device = text(GL_RENDERER);
    m_version = text(GL_VERSION);

    static const char* const VARIANTS[VARIANT_COUNT][2] = {
        {"mesh flat", "#define SHADING_FLAT\n#define VERTEX_LIT\n"},
        {"mesh flat gloss", "#define SHADING_FLAT\n#define GLOSS\n"},
        {"mesh flat glass", "#define SHADING_FLAT\n#define GLASS\n"},
        {"mesh lit", "#define SHADING_LIT\n"},
        {"mesh lit gloss", "#define SHADING_LIT\n#define GLOSS\n"},
        {"mesh lit glass", "#define SHADING_LIT\n#define GLASS\n"},
        {"mesh unlit", "#define SHADING_UNLIT\n"},
        {"mesh unlit fogged", "#define SHADING_UNLIT\n#define FOGGED\n"},
        {"mesh flat matte glass", "#define SHADING_FLAT\n#define VERTEX_LIT\n#define GLASS\n"},
        {"mesh flat unfogged", "#define SHADING_FLAT\n#define VERTEX_LIT\n#define UNFOGGED\n"},
    };
    for (int i = 0; i < VARIANT_COUNT; ++i) {
        MeshVariant& v = m_variants[i];
        if (!v.program.Build(VARIANTS[i][0], glsl::MESH_VERTEX, glsl::MESH_FRAGMENT, error, VARIANTS[i][1]))
            return false;
        const GLProgram& m = v.program;
        v.viewProjection = m.Uniform("u_viewProjection");
        v.cameraPos = m.Uniform("u_cameraPos");
        v.toLight = m.Uniform("u_toLight");
        v.glint = m.Uniform("u_glint");
        v.lightColour = m.Uniform("u_lightColour");
        v.ambientSky = m.Uniform("u_ambientSky");
        v.ambientGround = m.Uniform("u_ambientGround");
        v.fogColour = m.Uniform("u_fogColour");
        v.fog = m.Uniform("u_fog");
    }
    if (!m_skyProgram.Build("sky", glsl::SKY_VERTEX, glsl::SKY_FRAGMENT, error) ||
        !m_shadowProgram.Build("shadow", glsl::SHADOW_VERTEX, glsl::SHADOW_FRAGMENT, error) ||
        !m_particleProgram.Build("particle", glsl::PARTICLE_VERTEX, glsl::PARTICLE_FRAGMENT, error) ||
        !m_overlayProgram.Build("overlay", glsl::OVERLAY_VERTEX, glsl::OVERLAY_FRAGMENT, error) ||
        !m_occluderProgram.Build("occluder", glsl::OCCLUDER_VERTEX, glsl::OCCLUDER_FRAGMENT, error))
        return false;

    m_su = {m_skyProgram.Uniform("u_inverseViewProjection"), m_skyProgram.Uniform("u_top"),
            m_skyProgram.Uniform("u_horizon"), m_skyProgram.Uniform("u_below")};
    m_shu = {m_shadowProgram.Uniform("u_viewProjection"), m_shadowProgram.Uniform("u_cameraPos"),
             m_shadowProgram.Uniform("u_fog"), m_shadowProgram.Uniform("u_tint")};
    m_pu = {m_particleProgram.Uniform("u_viewProjection"), m_particleProgram.Uniform("u_right"),
            m_particleProgram.Uniform("u_up")};
    m_ou = {m_overlayProgram.Uniform("u_rect"), m_overlayProgram.Uniform("u_colour")};
    m_occluderDepth = m_occluderProgram.Uniform("u_depth");

    glGenBuffers(1, &m_quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(QUAD), QUAD, GL_STATIC_DRAW);
    glGenBuffers(1, &m_shadowBuffer);
    glGenBuffers(1, &m_particleBuffer);
    glGenBuffers(1, &m_instanceBuffer);

    { // the sky's screen grid
        constexpr int COLUMNS = SKY_COLUMNS, ROWS = SKY_ROWS;
        std::vector<float> corners;
        for (int y = 0; y <= ROWS; ++y)
            for (int x = 0; x <= COLUMNS; ++x) {
                corners.push_back(-1.0f + 2.0f * static_cast<float>(x) / COLUMNS);
                corners.push_back(-1.0f + 2.0f * static_cast<float>(y) / ROWS);
            }
        glGenVertexArrays(1, &m_skyArray);
        glBindVertexArray(m_skyArray);
        glGenBuffers(1, &m_skyBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_skyBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &m_skyIndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_skyIndexBuffer);
        UploadSkyIndices(); // every cell
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Offset(0));
        glBindVertexArray(0);
    }

    // Full-screen and overlay quads: corners only.
    glGenVertexArrays(1, &m_quadArray);
    glBindVertexArray(m_quadArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Offset(0));

    // Occluders: positions in normalised device coordinates.
    glGenBuffers(1, &m_occluderBuffer);
    glGenVertexArrays(1, &m_occluderArray);
    glBindVertexArray(m_occluderArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_occluderBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Offset(0));

    // Shadows: corners per vertex, the ellipse per instance.
    glGenVertexArrays(1, &m_shadowArray);
    glBindVertexArray(m_shadowArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Offset(0));
    glBindBuffer(GL_ARRAY_BUFFER, m_shadowBuffer);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, SHADOW_FLOATS * 4, Offset(0));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, SHADOW_FLOATS * 4, Offset(12));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, SHADOW_FLOATS * 4, Offset(28));
    glVertexAttribDivisor(3, 1);

    // Particles: corners per vertex, the particle per instance (pointers are set per
    // system, at its first instance, because ES 3.0 has no base instance).
    glGenVertexArrays(1, &m_particleArray);
    glBindVertexArray(m_particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Offset(0));
    for (GLuint a = 1; a <= 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    m_groundMesh = MakeGroundMesh();
    m_opaque.reserve(256);
    m_transparent.reserve(128);
    m_casters.reserve(256);
    m_group.reserve(256);
    m_mergeable.reserve(256);
    m_mergeKey.reserve(256 * (MERGE_KEY_HEAD + GLMeshCache::INSTANCE_FLOATS));
    for (MergedDraw& d : m_merged) // a run showing up later (the character back from a fade) grows nothing
        d.key.reserve(64 * (MERGE_KEY_HEAD + GLMeshCache::INSTANCE_FLOATS));
    m_mergeVertices.reserve(8192 * MERGED_VERTEX_BYTES);
    m_mergeIndices.reserve(16384);
    m_instanceData.reserve(256 * GLMeshCache::INSTANCE_FLOATS);
    ResetState();
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Sets the GL state and its mirrors together to a known start. It has to run after code that may
// have changed GL behind the mirrors, such as the interface pass, or SetCull and UseVariant could
// skip a call that is needed.
void GLRenderBackend::ResetState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Front faces wind clockwise (left-handed meshes, y-up window space).
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    m_cullOn = true;
    m_clockwise = true;
    m_currentVariant = -1;
    glUseProgram(0);
}

// Touches GL only when the wanted value differs from the mirror. Winding is tracked even with
// culling off, so the next mesh that culls finds the right value.
void GLRenderBackend::SetCull(bool on, bool clockwise)
{
    if (on != m_cullOn) {
        if (on)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        m_cullOn = on;
    }
    if (clockwise != m_clockwise) {
        glFrontFace(clockwise ? GL_CW : GL_CCW);
        m_clockwise = clockwise;
    }
}

void GLRenderBackend::CountDraw(int triangles)
{
    ++m_stats.drawCalls;
    m_stats.triangles += triangles;
}

void GLRenderBackend::BeginFrame(int width, int height)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_stats = GLFrameStats();
    m_passIndex = -1;
    m_mergedUsed = 0;
    m_meshes.ResetCounters();
    ResetState();
    m_occluders.clear();
    if (m_interfacePrepare)
        m_interfacePrepare(m_width, m_height, m_occluders);
}

void GLRenderBackend::ClearDepthTo(float depth)
{
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    if (epoxy_is_desktop_gl())
        glClearDepth(depth);
    else
        glClearDepthf(depth);
#endif
}

bool GLRenderBackend::CoverOccluded(int x0, int y0, int x1, int y1)
{
    // The pixels whose centres lie strictly inside each rectangle (the ones its quad
    // paints), then the pass's pixels outside all of them as rectangles: bands between
    // the rectangles' rows, each cut at the runs of columns its rectangles cover.
    m_painted.clear();
    m_uncovered.clear();
    for (const glm::vec4& r : m_occluders) {
        const glm::ivec4 painted = PaintedPixels(r, x0, y0, x1, y1);
        if (painted.z > painted.x && painted.w > painted.y)
            m_painted.push_back(painted);
    }
    if (m_painted.empty())
        return false;
    m_bandEdges.clear();
    m_bandEdges.push_back(y0);
    m_bandEdges.push_back(y1);
    for (const glm::ivec4& p : m_painted) {
        m_bandEdges.push_back(p.y);
        m_bandEdges.push_back(p.w);
    }
    std::sort(m_bandEdges.begin(), m_bandEdges.end());
    m_bandEdges.erase(std::unique(m_bandEdges.begin(), m_bandEdges.end()), m_bandEdges.end());
    int64_t covered = 0;
    for (size_t i = 0; i + 1 < m_bandEdges.size(); ++i) {
        const int ya = m_bandEdges[i], yb = m_bandEdges[i + 1];
        m_runs.clear();
        for (const glm::ivec4& p : m_painted)
            if (p.y <= ya && p.w >= yb)
                m_runs.emplace_back(p.x, p.z);
        std::sort(m_runs.begin(), m_runs.end(), [](const glm::ivec2& a, const glm::ivec2& b) { return a.x < b.x; });
        int cursor = x0;
        for (const glm::ivec2& run : m_runs) {
            if (run.x > cursor)
                m_uncovered.emplace_back(cursor, ya, run.x, yb);
            covered += static_cast<int64_t>(std::max(run.y - std::max(run.x, cursor), 0)) * (yb - ya);
            cursor = std::max(cursor, run.y);
        }
        if (cursor < x1)
            m_uncovered.emplace_back(cursor, ya, x1, yb);
    }
    return covered * 2 > static_cast<int64_t>(x1 - x0) * (y1 - y0);
}

void GLRenderBackend::MaskOccluded(bool inverted, int x0, int y0, int x1, int y1)
{
    // In one depth-only call: the nearest depth on the painted pixels (every item, the
    // ground and the sky fail the depth test there), or, when the clear made every pixel
    // nearest, the far plane's on the pixels outside them.
    m_occluderData.clear();
    const float sx = 2.0f / static_cast<float>(std::max(m_width, 1)), sy = 2.0f / static_cast<float>(std::max(m_height, 1));
    for (const glm::ivec4& r : inverted ? m_uncovered : m_painted) {
        const float a = static_cast<float>(r.x) * sx - 1.0f, b = static_cast<float>(r.y) * sy - 1.0f;
        const float c = static_cast<float>(r.z) * sx - 1.0f, d = static_cast<float>(r.w) * sy - 1.0f;
        const float quad[12] = {a, b, c, b, c, d, a, b, c, d, a, d};
        m_occluderData.insert(m_occluderData.end(), quad, quad + 12);
    }
    if (m_occluderData.empty() && m_occludersDrawn)
        return;
    const bool priming = m_occluderData.empty();
    if (priming) // an empty triangle: see m_occludersDrawn
        m_occluderData.assign(6, -1.0f);
    m_occludersDrawn = true;
    glViewport(0, 0, m_width, m_height); // the rectangles are the window's
    glUseProgram(m_occluderProgram.id());
    glUniform1f(m_occluderDepth, inverted ? 1.0f : -1.0f);
    m_currentVariant = -1;
    SetCull(false, true);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    glBindBuffer(GL_ARRAY_BUFFER, m_occluderBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_occluderData.size() * sizeof(float)), m_occluderData.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(m_occluderArray);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_occluderData.size() / 2));
    if (!priming)
        CountDraw();
    glDepthFunc(GL_LESS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(x0, y0, x1 - x0, y1 - y0);
}

bool GLRenderBackend::UnderInterface(const glm::vec4& ndc) const
{
    const int x0 = m_viewport.x, y0 = m_viewport.y, x1 = m_viewport.z, y1 = m_viewport.w;
    // The pixels whose centres the box holds, widened by one for rounding, all inside one
    // masked rectangle.
    const float w = static_cast<float>(x1 - x0) * 0.5f, h = static_cast<float>(y1 - y0) * 0.5f;
    const float lx = std::floor(static_cast<float>(x0) + (ndc.x + 1.0f) * w) - 1.0f;
    const float ly = std::floor(static_cast<float>(y0) + (ndc.y + 1.0f) * h) - 1.0f;
    const float hx = std::ceil(static_cast<float>(x0) + (ndc.z + 1.0f) * w) + 1.0f;
    const float hy = std::ceil(static_cast<float>(y0) + (ndc.w + 1.0f) * h) + 1.0f;
    for (const glm::ivec4& p : m_painted)
        if (static_cast<float>(p.x) <= lx && static_cast<float>(p.y) <= ly && hx <= static_cast<float>(p.z) &&
            hy <= static_cast<float>(p.w))
            return true;
    return false;
}

void GLRenderBackend::LeaveOutHidden()
{
    // An item whose screen box lies inside a masked rectangle would only fail the depth
    // test on every pixel, after its vertices were shaded and its triangles binned. It is
    // left out once its program has been drawn in its list's state before (a driver that
    // builds code per state does so while the game loads, not when the page goes), and
    // its mesh is uploaded all the same.
    const auto hidden = [this](const DrawItem& item, bool blended) {
        if (!m_statesDrawn[static_cast<size_t>(VariantOf(*item.material)) * 2 + (blended ? 1 : 0)] ||
            !UnderInterface(ScreenRect(item)))
            return false;
        m_meshes.Get(*item.mesh);
        return true;
    };
    m_opaque.erase(std::remove_if(m_opaque.begin(), m_opaque.end(), [&](const DrawItem& i) { return hidden(i, false); }),
                   m_opaque.end());
    m_transparent.erase(
        std::remove_if(m_transparent.begin(), m_transparent.end(), [&](const DrawItem& i) { return hidden(i, true); }),
        m_transparent.end());
}

void GLRenderBackend::UseCoarser(std::vector<DrawItem>& items) const
{
    // Pixels a unit spans at a distance of one, across and up.
    const float across = std::abs(m_pass.projection[0][0]) * 0.5f * static_cast<float>(m_viewport.z - m_viewport.x);
    const float up = std::abs(m_pass.projection[1][1]) * 0.5f * static_cast<float>(m_viewport.w - m_viewport.y);
    const float perUnit = std::max(across, up);
    for (DrawItem& item : items) {
        const std::vector<Mesh::Detail>& coarser = item.mesh->coarser();
        if (coarser.empty() || item.indexStart != 0 || item.indexCount != item.mesh->indices().size())
            continue;
        // A lathe turns about its y axis: its widest ring, as large as the transform makes
        // it, at the distance of the nearest point of its box.
        const Bounds& box = item.mesh->bounds();
        const glm::vec3 lo = glm::abs(box.min()), hi = glm::abs(box.max());
        const float ring = std::max(std::max(lo.x, hi.x), std::max(lo.z, hi.z));
        const float scale = std::max(glm::length(glm::vec3(item.world[0])), glm::length(glm::vec3(item.world[2])));
        const glm::vec4 centre = m_pass.viewProjection * (item.world * glm::vec4(box.center(), 1.0f));
        const float reach = glm::length(glm::vec3(item.world * glm::vec4(box.extents(), 0.0f)));
        const float distance = m_pass.orthographic ? 1.0f : centre.w - reach;
        if (distance <= 1e-3f)
            continue;
        const float pixels = ring * scale * perUnit / distance;
        for (const Mesh::Detail& detail : coarser) {
            if (pixels <= detail.mostPixels) {
                item.mesh = detail.mesh.get();
                item.meshId = detail.mesh->id();
                item.indexCount = static_cast<uint32_t>(detail.mesh->indices().size());
                break;
            }
        }
    }
}

void GLRenderBackend::BeginPass(const CameraPass& pass)
{
    m_pass = pass;
    ++m_passIndex;
    ++m_stats.passes;
    m_opaque.clear();
    m_transparent.clear();
}

// Only queues; nothing is drawn until EndPass. Items without a mesh, material or indices are
// dropped here, so DrawMesh can dereference both.
void GLRenderBackend::Draw(const DrawItem& item)
{
    if (!item.mesh || !item.material || item.indexCount == 0)
        return;
    (item.material->isTransparent() ? m_transparent : m_opaque).push_back(item);
}

void GLRenderBackend::EndPass() { RenderPass(); }

void GLRenderBackend::EndFrame()
{
    if (m_stats.passes == 0) {
        // No camera drew: show black rather than whatever the buffer held.
        glViewport(0, 0, m_width, m_height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    m_stats.meshUploads = m_meshes.uploads();
    const GLenum e = glGetError();
    // BeginFrame does not reset this count, so an error that repeats every frame is logged three
    // times and then stays quiet.
    if (e != GL_NO_ERROR && m_errorsLogged < 3) {
        ++m_errorsLogged;
        Log::Error("gl: OpenGL error " + std::to_string(e) + " in frame; drawing may be incomplete");
    }
}

void GLRenderBackend::ReleaseMesh(uint32_t meshId) { m_meshes.Release(meshId); }

void GLRenderBackend::SetPassUniforms(const RenderSettings& s, const glm::vec3& fogColour, bool fog)
{
    // A new serial marks the uniforms of every variant as out of date; UseVariant refreshes each
    // one at its first use.
    ++m_passSerial;
    PassValues& p = m_passValues;
    const float len = glm::length(s.lightDirection);
    // lightDirection points the way the light travels, so it is negated. A near-zero vector falls
    // back to light from straight above instead of dividing by zero.
    p.toLight = len > 1e-6f ? -s.lightDirection / len : glm::vec3(0, 1, 0);
    p.lightColour = s.lightColour * std::max(s.lightIntensity, 0.0f);
    p.ambientSky = s.ambientSky;
    p.ambientGround = s.ambientGround;
    p.fogColour = fogColour;
    p.fog = FogParams(s, fog);
    const glm::mat4& v = m_pass.view;
    // glm indexes column first, so these read the rows of the view rotation, which are the
    // camera's right and up axes in world space.
    const glm::vec3 right(v[0][0], v[1][0], v[2][0]), up(v[0][1], v[1][1], v[2][1]);
    // A fixed direction relative to the camera: to the left, somewhat up and back towards the
    // viewer, so the glint turns with the view.
    p.glint = glm::normalize(-right * 0.55f + up * 0.35f - m_pass.forward);
}

int GLRenderBackend::VariantOf(const Material& m)
{
    if (m.shading() == Shading::Unlit)
        return UNLIT;
    const int base = m.shading() == Shading::Flat ? FLAT : LIT;
    if (m.isTransparent())
        return base == FLAT && m.gloss() <= 0.0f ? FLAT_MATTE_GLASS : base + 2;
    return base + (m.gloss() > 0.0f ? 1 : 0);
}

// Binds the program first, since glUniform writes to the current one. Uniforms persist in their
// program, so the pass values are sent once per variant and pass, and later draws send only their
// own values.
GLRenderBackend::MeshVariant& GLRenderBackend::UseVariant(int index)
{
    MeshVariant& v = m_variants[index];
    if (m_currentVariant != index) {
        glUseProgram(v.program.id());
        m_currentVariant = index;
    }
    if (v.passSerial != m_passSerial) { // first use in this pass: the pass's values
        v.passSerial = m_passSerial;
        const PassValues& p = m_passValues;
        UniformMatrix(v.viewProjection, m_pass.viewProjection);
        Uniform3(v.cameraPos, m_pass.position);
        Uniform3(v.toLight, p.toLight);
        Uniform3(v.glint, p.glint);
        Uniform3(v.lightColour, p.lightColour);
        Uniform3(v.ambientSky, p.ambientSky);
        Uniform3(v.ambientGround, p.ambientGround);
        Uniform3(v.fogColour, p.fogColour);
        Uniform3(v.fog, p.fog);
    }
    return v;
}

void GLRenderBackend::RenderPass()
{
    const RenderSettings& s = RenderSettings::Current();
    // The camera's rect, kept on the surface.
    const int x0 = std::clamp(static_cast<int>(std::floor(m_pass.pixelRect.x + 0.5f)), 0, m_width);
    const int y0 = std::clamp(static_cast<int>(std::floor(m_pass.pixelRect.y + 0.5f)), 0, m_height);
    const int x1 = std::clamp(static_cast<int>(std::floor(m_pass.pixelRect.x + m_pass.pixelRect.z + 0.5f)), 0, m_width);
    const int y1 = std::clamp(static_cast<int>(std::floor(m_pass.pixelRect.y + m_pass.pixelRect.w + 0.5f)), 0, m_height);
    if (x1 <= x0 || y1 <= y0)
        return;
    glViewport(x0, y0, x1 - x0, y1 - y0);
    m_viewport = {x0, y0, x1, y1};

    const bool world = m_pass.clear == CameraClear::COLOUR; // sky and ground belong to the camera that clears
    m_painted.clear();
    if (m_pass.clear != CameraClear::NOTHING) {
        // The interface paints its opaque rectangles over whatever is drawn here: their
        // depth is set nearest. When they cover most of the pass (a page), the depth is
        // cleared nearest and set back to the far plane on the few pixels left.
        const bool inverted = CoverOccluded(x0, y0, x1, y1);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glDepthMask(GL_TRUE);
        ClearDepthTo(inverted ? 0.0f : 1.0f);
        // No colour clear: the sky paints every pixel the world leaves empty, and the
        // cells it leaves out are wholly painted by the ground, a floor or the interface.
        glClear(GL_DEPTH_BUFFER_BIT);
        if (inverted)
            ClearDepthTo(1.0f);
        glDisable(GL_SCISSOR_TEST);
        if (!m_occluders.empty() || !m_occludersDrawn)
            MaskOccluded(inverted, x0, y0, x1, y1);
    }
    // Every item casts its blob, hidden or not: a blob may reach out from under a page.
    m_casters.clear();
    m_casters.insert(m_casters.end(), m_opaque.begin(), m_opaque.end());
    m_casters.insert(m_casters.end(), m_transparent.begin(), m_transparent.end());
    if (m_pass.clear != CameraClear::NOTHING && !m_painted.empty())
        LeaveOutHidden();
    // After the casters are taken: blobs keep the meshes as made.
    UseCoarser(m_opaque);
    UseCoarser(m_transparent);

    const glm::vec3 background(m_pass.clearColour);
    const bool fog = s.fog && s.fogEnd > s.fogStart && s.fogDensity > 0.0f;
    SetPassUniforms(s, s.FogFor(background), fog);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    DrawList(m_opaque, false);
    for (const DrawItem& item : m_opaque)
        m_statesDrawn.set(static_cast<size_t>(VariantOf(*item.material)) * 2);
    const bool ground = world && s.ground && DrawGround(s);

    DrawShadows(s, fog);
    if (world)
        DrawSky(s, ground, x0, y0, x1, y1);

    if (!m_transparent.empty()) {
        m_sorter.Sort(m_transparent, m_pass);
        glEnable(GL_BLEND);
        // Colour blends over; the target's alpha stays opaque so captures stay opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        DrawList(m_transparent, true);
        for (const DrawItem& item : m_transparent)
            m_statesDrawn.set(static_cast<size_t>(VariantOf(*item.material)) * 2 + 1);
    }
    DrawParticles();

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
}

bool GLRenderBackend::Unfogged(const DrawItem& item) const
{
    // The farthest point of a box from the camera is one of its corners; a little short
    // of the fog's start, the shader's distance cannot round past it.
    const glm::vec3& fog = m_passValues.fog;
    if (fog.z <= 0.0f)
        return true;
    const Bounds box = item.mesh->bounds().Transformed(item.world);
    const glm::vec3 farthest = glm::abs(box.center() - m_pass.position) + box.extents();
    return glm::dot(farthest, farthest) < fog.x * fog.x * 0.98f;
}

int GLRenderBackend::ItemVariant(const DrawItem& item) const
{
    return m_itemVariants[static_cast<size_t>(&item - m_listItems)];
}

bool GLRenderBackend::DrawTogether(const DrawItem& a, const DrawItem& b) const
{
    // The same range of the same mesh with the same program and face culling, winding
    // the same way: colour, emission and gloss go per instance, so the per-bottle copies
    // of a material (and bottles of another colour) share a call.
    return a.mesh == b.mesh && a.indexStart == b.indexStart && a.indexCount == b.indexCount &&
           ItemVariant(a) == ItemVariant(b) &&
           (a.material == b.material || a.material->doubleSided() == b.material->doubleSided()) &&
           (glm::determinant(glm::mat3(a.world)) >= 0.0f) == (glm::determinant(glm::mat3(b.world)) >= 0.0f);
}

glm::vec4 GLRenderBackend::ScreenBox(const glm::vec3* points, int count) const
{
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < count; ++i) {
        const glm::vec4 clip = m_pass.viewProjection * glm::vec4(points[i], 1.0f);
        if (clip.w <= 1e-6f)
            return {-1e30f, -1e30f, 1e30f, 1e30f};
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    return {lo, hi};
}

glm::vec4 GLRenderBackend::ScreenRect(const DrawItem& item) const
{
    const Bounds box = item.mesh->bounds().Transformed(item.world);
    glm::vec3 corners[8];
    for (int c = 0; c < 8; ++c)
        corners[c] = box.center() + box.extents() * glm::vec3(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f);
    return ScreenBox(corners, 8);
}

namespace {
// Items that can share one merged call: the same program, culling and winding.
int MergeRun(const DrawItem& item, int variant)
{
    return variant * 4 + (item.material->doubleSided() ? 2 : 0) + (glm::determinant(glm::mat3(item.world)) >= 0.0f ? 1 : 0);
}
} // namespace

void GLRenderBackend::DrawList(const std::vector<DrawItem>& items, bool blended)
{
    // Items that DrawTogether share one call, placed where the first of them is. Opaque:
    // any later match joins (the depth test orders the pixels). Blended: a later match
    // joins only if it overlaps on screen none of the items it would overtake, so every
    // pixel still blends back to front. Lists are short: the quadratic search costs
    // less than a sort.
    const size_t n = items.size();
    // Scratch sized for the whole pass: items moving between the lists (a fade) grow
    // nothing.
    const size_t most = m_opaque.size() + m_transparent.size();
    m_drawn.reserve(most);
    m_group.reserve(most);
    m_mergeable.reserve(most);
    m_rects.reserve(most);
    m_drawn.assign(n, 0);
    // Each item's program: plain flat ones wholly short of the fog skip it.
    m_itemVariants.reserve(most);
    m_itemVariants.resize(n);
    m_listItems = items.data();
    for (size_t i = 0; i < n; ++i) {
        const int v = VariantOf(*items[i].material);
        m_itemVariants[i] = static_cast<int8_t>(v == FLAT && Unfogged(items[i]) ? FLAT_UNFOGGED : v);
    }
    if (blended) {
        m_rects.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_rects[i] = ScreenRect(items[i]);
    }
    const auto overlap = [this](size_t a, size_t b) {
        const glm::vec4& p = m_rects[a];
        const glm::vec4& q = m_rects[b];
        return p.x <= q.z && q.x <= p.z && p.y <= q.w && q.y <= p.w;
    };
    for (size_t i = 0; i < n; ++i) {
        if (m_drawn[i])
            continue;
        m_group.clear();
        m_group.push_back(&items[i]);
        for (size_t j = i + 1; j < n; ++j) {
            if (m_drawn[j] || !DrawTogether(items[i], items[j]))
                continue;
            bool clear = true;
            for (size_t k = i + 1; blended && clear && k < j; ++k)
                clear = m_drawn[k] || !overlap(j, k); // k: drawn later than j would now be
            if (!clear)
                continue;
            m_group.push_back(&items[j]);
            m_drawn[j] = 1;
        }
        const bool small = items[i].mesh->positions().size() <= MERGE_MOST_VERTICES;
        if (!blended && small) {
            m_mergeable.insert(m_mergeable.end(), m_group.begin(), m_group.end());
        } else if (blended) {
            // Blended calls in a row of one program, culling and winding join in that order.
            const int run = MergeRun(items[i], ItemVariant(items[i]));
            if (!small || run != m_blendedRun)
                DrawBlendedRun();
            if (small) {
                m_blendedRun = run;
                m_mergeable.insert(m_mergeable.end(), m_group.begin(), m_group.end());
                ++m_blendedGroups;
            } else {
                DrawMeshes(m_group.data(), m_group.size());
            }
        } else {
            DrawMeshes(m_group.data(), m_group.size());
        }
    }
    if (blended)
        DrawBlendedRun();
    else
        DrawMerged();
}

void GLRenderBackend::DrawBlendedRun()
{
    // Triangles blend in their order within a call: a merged buffer that holds the run's
    // items in the order their calls came gives every pixel the same blending.
    if (m_blendedGroups > 1 && m_mergedUsed < MERGED_DRAWS)
        DrawMergedRun(m_merged[m_mergedUsed++], m_mergeable.data(), m_mergeable.size());
    else if (m_blendedGroups == 1)
        DrawMeshes(m_mergeable.data(), m_mergeable.size());
    else
        for (const DrawItem* item : m_mergeable)
            DrawMeshes(&item, 1);
    m_mergeable.clear();
    m_blendedGroups = 0;
    m_blendedRun = -1;
}

void GLRenderBackend::DrawMerged()
{
    // In runs, each in the order its items came (front to back).
    const auto run = [this](const DrawItem* item) { return MergeRun(*item, ItemVariant(*item)); };
    InsertionSort(m_mergeable.begin(), m_mergeable.end(),
                  [&run](const DrawItem* a, const DrawItem* b) { return run(a) < run(b); });
    const size_t n = m_mergeable.size();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && run(m_mergeable[j]) == run(m_mergeable[i]))
            ++j;
        if (j - i > 1 && m_mergedUsed < MERGED_DRAWS)
            DrawMergedRun(m_merged[m_mergedUsed++], m_mergeable.data() + i, j - i);
        else
            for (size_t k = i; k < j; ++k)
                DrawMeshes(&m_mergeable[k], 1);
        i = j;
    }
    m_mergeable.clear();
}

void GLRenderBackend::DrawMergedRun(MergedDraw& d, const DrawItem* const* items, size_t count)
{
    // What the run holds, to rebuild the buffer only when it changed.
    m_mergeKey.clear();
    for (size_t i = 0; i < count; ++i) {
        const DrawItem& item = *items[i];
        const uint32_t head[MERGE_KEY_HEAD] = {item.mesh->id(), item.mesh->version(), item.indexStart, item.indexCount};
        const size_t at = m_mergeKey.size();
        m_mergeKey.resize(at + MERGE_KEY_HEAD + GLMeshCache::INSTANCE_FLOATS);
        std::memcpy(m_mergeKey.data() + at, head, sizeof(head));
        WriteInstance(item.world, *item.material, m_mergeKey.data() + at + MERGE_KEY_HEAD);
    }
    if (d.vertexArray == 0 || d.key.size() != m_mergeKey.size() ||
        std::memcmp(d.key.data(), m_mergeKey.data(), m_mergeKey.size() * sizeof(float)) != 0) {
        // Scratch grows by doubling, so a scene settling into its steady frames does
        // not allocate for each item it adds.
        const auto room = [](auto& list, size_t size) {
            if (list.capacity() < size)
                list.reserve(size * 2);
        };
        room(d.key, m_mergeKey.size());
        d.key = m_mergeKey;
        // Merged runs copy meshes as made or faceted (welded, these small meshes would
        // save less than they cost in a rebuilt buffer).
        const GLMeshCache::Form form = FormFor(ItemVariant(*items[0])) == GLMeshCache::Form::FACETED
                                           ? GLMeshCache::Form::FACETED
                                           : GLMeshCache::Form::AS_MADE;
        size_t indices = 0;
        for (size_t i = 0; i < count; ++i)
            indices += items[i]->indexCount;
        m_mergeVertices.clear();
        m_mergeIndices.clear();
        room(m_mergeIndices, indices);
        uint32_t base = 0;
        for (size_t i = 0; i < count; ++i) {
            const GLMeshCache::Arrays& mesh = m_meshes.ArraysOf(*items[i]->mesh, form);
            const size_t n = mesh.vertexCount();
            const size_t start = std::min<size_t>(items[i]->indexStart, mesh.indices.size());
            const size_t end = std::min<size_t>(start + items[i]->indexCount, mesh.indices.size());
            if (n == 0)
                continue;
            const size_t at = m_mergeVertices.size();
            room(m_mergeVertices, at + n * MERGED_VERTEX_BYTES);
            m_mergeVertices.resize(at + n * MERGED_VERTEX_BYTES);
            uint8_t* out = m_mergeVertices.data() + at;
            const float* instance = m_mergeKey.data() + i * (MERGE_KEY_HEAD + GLMeshCache::INSTANCE_FLOATS) + MERGE_KEY_HEAD;
            for (size_t v = 0; v < n; ++v) {
                std::memcpy(out + v * MERGED_VERTEX_BYTES, mesh.vertices.data() + v * GLMeshCache::VERTEX_BYTES,
                            GLMeshCache::VERTEX_BYTES);
                std::memcpy(out + v * MERGED_VERTEX_BYTES + GLMeshCache::VERTEX_BYTES, instance,
                            GLMeshCache::INSTANCE_FLOATS * sizeof(float));
            }
            for (size_t k = start; k < end; ++k)
                m_mergeIndices.push_back(mesh.indices[k] + base);
            base += static_cast<uint32_t>(n);
        }
        if (d.vertexArray == 0) {
            glGenVertexArrays(1, &d.vertexArray);
            glGenBuffers(1, &d.vertexBuffer);
            glGenBuffers(1, &d.indexBuffer);
            glBindVertexArray(d.vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indexBuffer);
            constexpr GLsizei STRIDE = MERGED_VERTEX_BYTES;
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset(0));
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset(12));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE, Offset(24));
            const GLuint first = GLMeshCache::FIRST_INSTANCE_ATTRIBUTE;
            const size_t at = GLMeshCache::VERTEX_BYTES;
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(first + c, 4, GL_FLOAT, GL_FALSE, STRIDE, Offset(at + c * 16));
            for (GLuint c = 0; c < 3; ++c)
                glVertexAttribPointer(first + 4 + c, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset(at + 64 + c * 12));
            for (GLuint c = 0; c < 2; ++c)
                glVertexAttribPointer(first + 7 + c, 4, GL_FLOAT, GL_FALSE, STRIDE, Offset(at + 100 + c * 16));
            for (GLuint a = 0; a < first + GLMeshCache::INSTANCE_ATTRIBUTES; ++a)
                glEnableVertexAttribArray(a);
        }
        glBindVertexArray(d.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_mergeVertices.size()), m_mergeVertices.data(), GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_mergeIndices.size() * sizeof(uint32_t)),
                     m_mergeIndices.data(), GL_DYNAMIC_DRAW);
        d.indexCount = static_cast<uint32_t>(m_mergeIndices.size());
    }
    if (d.indexCount == 0)
        return;
    const DrawItem& first = *items[0];
    SetCull(!first.material->doubleSided(), glm::determinant(glm::mat3(first.world)) >= 0.0f);
    UseVariant(ItemVariant(first));
    glBindVertexArray(d.vertexArray);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT, Offset(0));
    CountDraw(static_cast<int>(d.indexCount / 3));
    m_stats.meshDraws += static_cast<int>(count);
}

void GLRenderBackend::BindInstances(const float* data, size_t instances)
{
    // Called with the mesh's vertex array bound: its instance attributes read from here.
    constexpr GLsizei STRIDE = GLMeshCache::INSTANCE_FLOATS * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances * STRIDE), data, GL_STREAM_DRAW);
    const GLuint first = GLMeshCache::FIRST_INSTANCE_ATTRIBUTE;
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(first + c, 4, GL_FLOAT, GL_FALSE, STRIDE, Offset(c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(first + 4 + c, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset((16 + c * 3) * sizeof(float)));
    for (GLuint c = 0; c < 2; ++c)
        glVertexAttribPointer(first + 7 + c, 4, GL_FLOAT, GL_FALSE, STRIDE, Offset((25 + c * 4) * sizeof(float)));
}


void GLRenderBackend::DrawMeshes(const DrawItem* const* items, size_t count)
{
    const DrawItem& first = *items[0];
    const int variant = ItemVariant(first);
    const GLMesh* gpu = m_meshes.Get(*first.mesh, FormFor(variant));
    if (!gpu || first.indexStart >= gpu->indexCount)
        return;
    const uint32_t indices = std::min(first.indexCount, gpu->indexCount - first.indexStart);
    const Material& m = *first.material;
    // A mirroring transform turns the winding over.
    SetCull(!m.doubleSided(), glm::determinant(glm::mat3(first.world)) >= 0.0f);
    UseVariant(variant);
    m_instanceData.resize(count * GLMeshCache::INSTANCE_FLOATS);
    for (size_t i = 0; i < count; ++i)
        WriteInstance(items[i]->world, *items[i]->material, m_instanceData.data() + i * GLMeshCache::INSTANCE_FLOATS);
    glBindVertexArray(gpu->vertexArray);
    BindInstances(m_instanceData.data(), count);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indices), GL_UNSIGNED_INT,
                            Offset(first.indexStart * sizeof(uint32_t)), static_cast<GLsizei>(count));
    CountDraw(static_cast<int>(indices / 3 * count));
    m_stats.meshDraws += static_cast<int>(count);
}

bool GLRenderBackend::DrawGround(const RenderSettings& s)
{
    const GLMesh* gpu = m_meshes.Get(*m_groundMesh);
    if (!gpu)
        return false;
    // Flat and facing up, the ground is lit the same everywhere: light it here, as the
    // lit shader would, and leave the pixels only the fog.
    const PassValues& p = m_passValues;
    const float d = std::clamp((p.toLight.y + 0.3f) / 1.3f, 0.0f, 1.0f);
    const glm::vec3 lit = s.groundColour * (p.ambientSky + p.lightColour * (d * d * 0.85f + d * 0.15f));
    UseVariant(UNLIT_FOGGED);
    const float reach = std::max(m_pass.farClip, 1.0f);
    const glm::mat4 world = glm::scale(glm::translate(glm::mat4(1.0f), {m_pass.position.x, s.groundHeight, m_pass.position.z}),
                                       {reach, 1.0f, reach});
    SetCull(false, true);
    float instance[GLMeshCache::INSTANCE_FLOATS];
    WriteInstance(world, glm::vec4(lit, 1.0f), glm::vec3(0.0f), 0.0f, instance);
    glBindVertexArray(gpu->vertexArray);
    BindInstances(instance, 1);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(gpu->indexCount), GL_UNSIGNED_INT, Offset(0), 1);
    CountDraw(2);
    return true;
}

void GLRenderBackend::DrawShadows(const RenderSettings& s, bool fog)
{
    m_blobs.Collect(m_casters, s, m_shadowList);
    if (m_shadowList.empty())
        return;
    m_shadowData.resize(m_shadowList.size() * SHADOW_FLOATS);
    float* out = m_shadowData.data();
    size_t drawn = 0;
    for (const BlobShadow& b : m_shadowList) {
        if (!m_painted.empty() && BlobUnderInterface(b))
            continue;
        ++drawn;
        const float v[SHADOW_FLOATS] = {b.centre.x, b.centre.y + SHADOW_LIFT, b.centre.z, b.l11, b.l21, b.l22, b.strength,
                                        b.clipMin.x, b.clipMin.y, b.clipMax.x, b.clipMax.y};
        std::memcpy(out, v, sizeof(v));
        out += SHADOW_FLOATS;
    }
    if (drawn == 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, m_shadowBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawn * SHADOW_FLOATS * sizeof(float)), m_shadowData.data(),
                 GL_STREAM_DRAW);
    glUseProgram(m_shadowProgram.id());
    m_currentVariant = -1;
    UniformMatrix(m_shu.viewProjection, m_pass.viewProjection);
    Uniform3(m_shu.cameraPos, m_pass.position);
    Uniform3(m_shu.fog, FogParams(s, fog));
    Uniform3(m_shu.tint, s.shadowTint);
    SetCull(false, true);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE); // multiply the ground
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(m_shadowArray);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(drawn));
    CountDraw();
    m_stats.shadows += static_cast<int>(drawn);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

bool GLRenderBackend::BlobUnderInterface(const BlobShadow& b) const
{
    // The blob's quad, as the shadow program places its corners.
    glm::vec3 corners[4];
    for (int c = 0; c < 4; ++c) {
        const float u = c & 1 ? 1.0f : -1.0f, v = c & 2 ? 1.0f : -1.0f;
        corners[c] = glm::vec3(b.centre.x + b.l11 * u, b.centre.y + SHADOW_LIFT, b.centre.z + b.l21 * u + b.l22 * v);
    }
    return UnderInterface(ScreenBox(corners, 4));
}

void GLRenderBackend::UploadSkyIndices()
{
    // Two triangles a cell, row by row from the bottom; the sky's array is bound.
    m_skyIndices.clear();
    for (int cell = 0; cell < SKY_COLUMNS * SKY_ROWS; ++cell) {
        if (m_skyCovered[static_cast<size_t>(cell)])
            continue;
        const auto a = static_cast<uint16_t>((cell / SKY_COLUMNS) * (SKY_COLUMNS + 1) + cell % SKY_COLUMNS);
        const auto b = static_cast<uint16_t>(a + SKY_COLUMNS + 1);
        m_skyIndices.insert(m_skyIndices.end(),
                            {a, static_cast<uint16_t>(a + 1), b, b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(b + 1)});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_skyIndices.size() * sizeof(uint16_t)), m_skyIndices.data(),
                 GL_DYNAMIC_DRAW);
    m_skyIndexCount = static_cast<int>(m_skyIndices.size());
}

void GLRenderBackend::CollectFloors()
{
    // Opaque boxes of the pass lying flat (scenery that brings its own floor): the top of
    // the box's bounds, when two up-facing triangles of its range span that whole
    // rectangle across a diagonal. Items under the interface count too: what the
    // interface covers is painted either way.
    m_floors.clear();
    for (const DrawItem& item : m_casters) {
        if (m_floors.size() >= MAX_FLOORS)
            break;
        if (item.material->isTransparent() || item.indexCount > 72 || item.indexCount < 6)
            continue;
        const glm::mat4& w = item.world;
        if (w[0].y != 0.0f || w[2].y != 0.0f || !(w[1].y > 0.0f))
            continue; // the top face is not level, or faces down
        const Bounds& b = item.mesh->bounds();
        const glm::vec3 lo = b.min(), hi = b.max();
        const auto& pos = item.mesh->positions();
        const auto& idx = item.mesh->indices();
        if (static_cast<size_t>(item.indexStart) + item.indexCount > idx.size())
            continue;
        // Corner k of the top: x at lo (k & 1 == 0) or hi, z at lo (k & 2 == 0) or hi.
        const auto corner = [&](const glm::vec3& v) {
            if (v.y != hi.y)
                return -1;
            const int cx = v.x == lo.x ? 0 : v.x == hi.x ? 1 : -1, cz = v.z == lo.z ? 0 : v.z == hi.z ? 2 : -1;
            return cx < 0 || cz < 0 ? -1 : cx + cz;
        };
        int sets[8];
        int found = 0;
        for (uint32_t t = item.indexStart; t + 2 < item.indexStart + item.indexCount && found < 8; t += 3) {
            const glm::vec3 &p0 = pos[idx[t]], &p1 = pos[idx[t + 1]], &p2 = pos[idx[t + 2]];
            const int c0 = corner(p0), c1 = corner(p1), c2 = corner(p2);
            if (c0 < 0 || c1 < 0 || c2 < 0 || c0 == c1 || c1 == c2 || c0 == c2)
                continue;
            if (glm::cross(p1 - p0, p2 - p0).y <= 0.0f && !item.material->doubleSided())
                continue; // faces down: culled from above
            sets[found++] = (1 << c0) | (1 << c1) | (1 << c2);
        }
        // Two of them covering all four corners share two: corners 0 and 3, or 1 and 2
        // (a diagonal), since each leaves out one corner and those differ.
        bool whole = false;
        for (int i = 0; i < found && !whole; ++i)
            for (int j = i + 1; j < found && !whole; ++j) {
                const int shared = sets[i] & sets[j];
                whole = (sets[i] | sets[j]) == 15 && (shared == 9 || shared == 6);
            }
        if (!whole)
            continue;
        const glm::vec3 size = hi - lo, margin = size * 0.002f + 1e-4f;
        Floor f;
        f.toLocal = glm::inverse(w);
        f.top = (w * glm::vec4(0.0f, hi.y, 0.0f, 1.0f)).y;
        f.min = {lo.x + margin.x, lo.z + margin.z};
        f.max = {hi.x - margin.x, hi.z - margin.z};
        m_floors.push_back(f);
    }
}

void GLRenderBackend::DrawSky(const RenderSettings& s, bool ground, int x0, int y0, int x1, int y1)
{
    // Cells of the grid whose every pixel is already painted are left out (each of those
    // pixels would fail the depth test): the ones the interface's opaque rectangles
    // masked (under a page most of the screen) and the ones the ground covers. The index
    // buffer is rewritten only when the cells left out change.
    SkyCells covered;
    CollectFloors();
    if (ground || !m_floors.empty()) {
        // A grid vertex is on the ground when its ray meets the ground's square well
        // inside it and well short of the far plane, and on a floor when it meets the
        // floor's top well inside. What each of them covers there is convex on screen, so
        // a cell with its four corners on the same one lies wholly on it.
        const glm::mat4 inverse = glm::inverse(m_pass.viewProjection);
        const float reach = 0.98f * std::max(m_pass.farClip, 1.0f);
        uint32_t on[(SKY_COLUMNS + 1) * (SKY_ROWS + 1)]; // a bit for the ground, one a floor
        for (int y = 0; y <= SKY_ROWS; ++y)
            for (int x = 0; x <= SKY_COLUMNS; ++x) {
                const glm::vec2 corner(-1.0f + 2.0f * static_cast<float>(x) / SKY_COLUMNS,
                                       -1.0f + 2.0f * static_cast<float>(y) / SKY_ROWS);
                const glm::vec4 n4 = inverse * glm::vec4(corner, -1.0f, 1.0f), f4 = inverse * glm::vec4(corner, 1.0f, 1.0f);
                const glm::vec3 n = glm::vec3(n4) / n4.w, f = glm::vec3(f4) / f4.w;
                // Where the ray meets the plane at height h, if it does short of the far plane.
                const auto meet = [&](float h, glm::vec3& p) {
                    if (!(n.y > h && f.y < h))
                        return false;
                    p = n + (f - n) * ((n.y - h) / (n.y - f.y));
                    const glm::vec4 clip = m_pass.viewProjection * glm::vec4(p, 1.0f);
                    return clip.w > 0.0f && clip.z / clip.w < 0.999f;
                };
                uint32_t bits = 0;
                glm::vec3 p;
                if (ground && meet(s.groundHeight, p) && std::abs(p.x - m_pass.position.x) < reach &&
                    std::abs(p.z - m_pass.position.z) < reach)
                    bits = 1;
                for (size_t k = 0; k < m_floors.size(); ++k) {
                    const Floor& fl = m_floors[k];
                    if (!meet(fl.top, p))
                        continue;
                    const glm::vec3 local(fl.toLocal * glm::vec4(p, 1.0f));
                    if (local.x > fl.min.x && local.x < fl.max.x && local.z > fl.min.y && local.z < fl.max.y)
                        bits |= 2u << k;
                }
                on[y * (SKY_COLUMNS + 1) + x] = bits;
            }
        for (int cell = 0; cell < SKY_COLUMNS * SKY_ROWS; ++cell) {
            const int a = (cell / SKY_COLUMNS) * (SKY_COLUMNS + 1) + cell % SKY_COLUMNS, b = a + SKY_COLUMNS + 1;
            covered[static_cast<size_t>(cell)] = (on[a] & on[a + 1] & on[b] & on[b + 1]) != 0;
        }
    }
    if (!m_occluders.empty()) {
        const float w = static_cast<float>(x1 - x0) / SKY_COLUMNS, h = static_cast<float>(y1 - y0) / SKY_ROWS;
        for (int cell = 0; cell < SKY_COLUMNS * SKY_ROWS; ++cell) {
            const int cx = cell % SKY_COLUMNS, cy = cell / SKY_COLUMNS;
            // Every pixel whose centre the cell may hold.
            const int px0 = static_cast<int>(std::floor(static_cast<float>(x0) + w * static_cast<float>(cx)));
            const int py0 = static_cast<int>(std::floor(static_cast<float>(y0) + h * static_cast<float>(cy)));
            const int px1 = static_cast<int>(std::ceil(static_cast<float>(x0) + w * static_cast<float>(cx + 1)));
            const int py1 = static_cast<int>(std::ceil(static_cast<float>(y0) + h * static_cast<float>(cy + 1)));
            for (size_t k = 0; k < m_occluders.size() && !covered[static_cast<size_t>(cell)]; ++k) {
                const glm::ivec4 painted = PaintedPixels(m_occluders[k], x0, y0, x1, y1);
                covered[static_cast<size_t>(cell)] = painted.x <= px0 && painted.y <= py0 && px1 <= painted.z && py1 <= painted.w;
            }
        }
    }
    if (covered != m_skyCovered) {
        m_skyCovered = covered;
        glBindVertexArray(m_skyArray);
        UploadSkyIndices();
    }
    if (m_skyIndexCount == 0)
        return;
    const glm::vec3 background(m_pass.clearColour);
    glUseProgram(m_skyProgram.id());
    m_currentVariant = -1;
    UniformMatrix(m_su.inverseViewProjection, glm::inverse(m_pass.viewProjection));
    Uniform3(m_su.top, s.TopFor(background));
    Uniform3(m_su.horizon, s.HorizonFor(background));
    // Below the horizon the view ends in fog (or the horizon colour without fog).
    Uniform3(m_su.below, s.fog ? s.FogFor(background) : s.HorizonFor(background));
    SetCull(false, true);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(m_skyArray);
    glDrawElements(GL_TRIANGLES, m_skyIndexCount, GL_UNSIGNED_SHORT, Offset(0));
    CountDraw();
    m_stats.skyCells += m_skyIndexCount / 6;
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

void GLRenderBackend::DrawParticles()
{
    // The camera of this pass decides which layers show; passes follow
    // Camera::allCameras() in order, which the view matrix confirms.
    const Camera* camera = nullptr;
    const auto& cameras = Camera::allCameras();
    if (m_passIndex >= 0 && static_cast<size_t>(m_passIndex) < cameras.size() &&
        cameras[static_cast<size_t>(m_passIndex)]->worldToCameraMatrix() == m_pass.view)
        camera = cameras[static_cast<size_t>(m_passIndex)];

    m_systems.clear();
    ForEachGameObject([this](GameObject& go) { go.GetComponents(m_systems); }, false);
    m_batches.clear();
    m_particleData.clear();
    int total = 0;
    for (ParticleSystem* ps : m_systems) {
        if (ps->particles().empty() || (camera && !camera->DrawsLayer(ps->gameObject().layer())))
            continue;
        const glm::mat4 toWorld = ps->SimulationToWorld();
        ParticleBatch batch;
        batch.first = total;
        batch.count = static_cast<int>(ps->particles().size());
        batch.depth = glm::dot(glm::vec3(toWorld[3]) - m_pass.position, m_pass.forward);
        m_particleData.resize(static_cast<size_t>(total + batch.count) * PARTICLE_BYTES);
        uint8_t* out = m_particleData.data() + static_cast<size_t>(total) * PARTICLE_BYTES;
        for (const Particle& p : ps->particles()) {
            const glm::vec3 w(toWorld * glm::vec4(p.m_position, 1.0f));
            const float v[5] = {w.x, w.y, w.z, std::max(p.m_size, 0.0f), glm::radians(p.m_rotation)};
            std::memcpy(out, v, sizeof(v));
            out[20] = Unorm8(p.m_color.r);
            out[21] = Unorm8(p.m_color.g);
            out[22] = Unorm8(p.m_color.b);
            out[23] = Unorm8(p.m_color.a);
            out += PARTICLE_BYTES;
        }
        total += batch.count;
        m_batches.push_back(batch);
    }
    if (m_batches.empty())
        return;
    InsertionSort(m_batches.begin(), m_batches.end(),
                  [](const ParticleBatch& a, const ParticleBatch& b) { return a.depth > b.depth; });

    glBindBuffer(GL_ARRAY_BUFFER, m_particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_particleData.size()), m_particleData.data(), GL_STREAM_DRAW);
    glUseProgram(m_particleProgram.id());
    m_currentVariant = -1;
    UniformMatrix(m_pu.viewProjection, m_pass.viewProjection);
    const glm::mat4& v = m_pass.view;
    Uniform3(m_pu.right, {v[0][0], v[1][0], v[2][0]});
    Uniform3(m_pu.up, {v[0][1], v[1][1], v[2][1]});
    SetCull(false, true);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_particleArray);
    for (const ParticleBatch& b : m_batches) {
        const size_t base = static_cast<size_t>(b.first) * PARTICLE_BYTES;
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, PARTICLE_BYTES, Offset(base));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, PARTICLE_BYTES, Offset(base + 16));
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, PARTICLE_BYTES, Offset(base + 20));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, b.count);
        CountDraw();
        ++m_stats.particleSystems;
        m_stats.particles += b.count;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the interface first and the overlay commands over it, both on the whole surface rather
// than a camera's rect.
void GLRenderBackend::DrawOverlayPass()
{
    if (m_width <= 0 || m_height <= 0)
        return;
    if (m_interfacePass) {
        glViewport(0, 0, m_width, m_height);
        m_interfacePass(m_width, m_height);
        ResetState();
    }
    const auto& commands = Overlay::Commands();
    if (commands.empty())
        return;
    glViewport(0, 0, m_width, m_height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    SetCull(false, true);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(m_overlayProgram.id());
    m_currentVariant = -1;
    glBindVertexArray(m_quadArray);
    // Scales pixels to clip space, which runs from -1 to 1. On a surface 800 wide, x = 200 becomes
    // 200 * 0.0025 - 1 = -0.5 and a width of 400 becomes 1.0. y is not flipped, so it counts up
    // from the bottom.
    const float sx = 2.0f / static_cast<float>(m_width);
    const float sy = 2.0f / static_cast<float>(m_height);
    for (const OverlayCommand& c : commands) {
        if (c.colour.a <= 0.0f)
            continue;
        if (c.fullScreen)
            glUniform4f(m_ou.rect, -1.0f, -1.0f, 2.0f, 2.0f);
        else
            glUniform4f(m_ou.rect, c.rect.x * sx - 1.0f, c.rect.y * sy - 1.0f, c.rect.z * sx, c.rect.w * sy);
        Uniform4(m_ou.colour, glm::clamp(c.colour, 0.0f, 1.0f));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        CountDraw();
        ++m_stats.overlayCommands;
    }
    ResetState();
}

} // namespace eng
