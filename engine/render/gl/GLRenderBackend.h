#pragma once
// GLRenderBackend: the forward renderer on OpenGL 3.3 core or OpenGL ES 3.0, for the
// stylised, flat-lit low-poly look. Per camera pass, in this order:
//   depth clear and interface mask -> opaque items as sorted by the render system (key
//   light, hemispheric ambient, fog) -> the ground plane -> blob shadows (one instanced
//   draw) -> the sky gradient on the pixels still empty -> blended items back to front by
//   their nearest point (glass with a fresnel rim, the liquid inside first; depth test on,
//   depth write off) -> particles as camera-facing billboards (one instanced draw per
//   system).
// After the world, in the engine's present phase, the interface pass (when installed)
// and the Overlay commands of the frame. The back end takes part in the frame loop for
// that on its own: Create registers a small present-phase system, the destructor removes
// it. Sky, fog, ground, light and shadows come from RenderSettings::Current().
//
// Needs a current context (see engine/platform GLContext) for its whole life; destroy it
// before the context.
#include "engine/render/RenderBackend.h"
#include "engine/render/gl/BlobShadows.h"
#include "engine/render/gl/GLMeshCache.h"
#include "engine/render/gl/GLProgram.h"
#include "engine/render/gl/TransparencySorter.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Mesh;
class ParticleSystem;
struct RenderSettings;

struct GLFrameStats {
    int passes = 0;
    int drawCalls = 0;       // every draw call of the frame, the overlay pass included
    int meshDraws = 0;       // items of the render system drawn (several may share a call)
    int triangles = 0;       // of the mesh draws
    int meshUploads = 0;
    int shadows = 0;         // blobs drawn (all in one call per pass)
    int skyCells = 0;        // cells of the sky's screen grid drawn
    int particleSystems = 0; // one call each
    int particles = 0;
    int overlayCommands = 0;
};

class GLRenderBackend final : public RenderBackend {
public:
    // Compiles the shaders and makes the buffers in the current context; nullptr with the
    // reason in error when there is no context or a shader is refused.
    static std::unique_ptr<GLRenderBackend> Create(std::string& error);
    ~GLRenderBackend() override;
    GLRenderBackend(const GLRenderBackend&) = delete;
    GLRenderBackend& operator=(const GLRenderBackend&) = delete;

    const char* Name() const override { return "gl"; }
    void BeginFrame(int width, int height) override;
    void BeginPass(const CameraPass& pass) override;
    void Draw(const DrawItem& item) override;
    void EndPass() override;
    void EndFrame() override;
    void ReleaseMesh(uint32_t meshId) override;

    // The interface pass and the frame's Overlay commands over the finished world.
    void DrawOverlayPass();
    // Drawn before the overlay commands, with the surface size (the interface toolkit's
    // renderer installs itself here). It may change GL state; the back end resets its own.
    using InterfacePass = std::function<void(int width, int height)>;
    // Called as a frame begins, before any camera pass: the interface may build its frame
    // there and name the screen rectangles it will cover with opaque pixels (min x, min y,
    // max x, max y in window pixels). Camera passes shade nothing inside them: their depth
    // is set nearer than anything.
    using InterfacePrepare = std::function<void(int width, int height, std::vector<glm::vec4>& opaqueRects)>;
    void SetInterfacePass(InterfacePass pass, InterfacePrepare prepare = nullptr)
    {
        m_interfacePass = std::move(pass);
        m_interfacePrepare = std::move(prepare);
    }

    // Totals of the current (or, between frames, the last) frame.
    const GLFrameStats& frameStats() const { return m_stats; }
    size_t cachedMeshCount() const { return m_meshes.size(); }
    // GL_RENDERER and GL_VERSION of the context.
    const std::string& deviceName() const { return m_device; }
    const std::string& versionName() const { return m_version; }

private:
    class Presenter;
    struct ParticleBatch {
        int first = 0;
        int count = 0;
        float depth = 0.0f;
    };

    GLRenderBackend();
    bool Init(std::string& error);
    void ResetState();
    void RenderPass();
    void SetPassUniforms(const RenderSettings& settings, const glm::vec3& fogColour, bool fog);
    // Items of one mesh range, program and winding, in one instanced call (the material
    // values that differ go per instance).
    void DrawMeshes(const DrawItem* const* items, size_t count);
    // Draws the list in order, merging items that DrawTogether: any of them when opaque,
    // only those whose move keeps every pixel's blending order when blended.
    void DrawList(const std::vector<DrawItem>& items, bool blended);
    // The screen box of points, in normalised device coordinates (min x, min y, max x,
    // max y); all of the screen when one of them lies behind the camera.
    glm::vec4 ScreenBox(const glm::vec3* points, int count) const;
    glm::vec4 ScreenRect(const DrawItem& item) const; // of the item's bounds
    bool DrawTogether(const DrawItem& a, const DrawItem& b) const;
    // The program of an item of the list being drawn (set by DrawList).
    int ItemVariant(const DrawItem& item) const;
    bool Unfogged(const DrawItem& item) const; // no pixel of it reaches the fog
    std::vector<int8_t> m_itemVariants;
    const DrawItem* m_listItems = nullptr;
    void BindInstances(const float* data, size_t instances);
    // Opaque items of small meshes, merged by program, culling and winding: each run is
    // copied into one vertex buffer with its instance values per vertex (kept while the
    // run stays the same) and drawn in one call, whatever its shapes.
    void DrawMerged();
    struct MergedDraw;
    void DrawMergedRun(MergedDraw& draw, const DrawItem* const* items, size_t count);
    // The blended calls gathered in a row (m_mergeable): one merged call when there are
    // several, in their order.
    void DrawBlendedRun();
    int m_blendedRun = -1;    // the gathered calls' program, culling and winding
    int m_blendedGroups = 0;  // calls gathered
    bool DrawGround(const RenderSettings& settings); // false when its mesh could not be uploaded
    void DrawShadows(const RenderSettings& settings, bool fog);
    void DrawSky(const RenderSettings& settings, bool ground, int x0, int y0, int x1, int y1);
    void UploadSkyIndices();
    // Level tops of opaque boxes (a floor the scenery brings): their pixels need no sky.
    struct Floor {
        glm::mat4 toLocal{1.0f};
        float top = 0.0f;               // world height
        glm::vec2 min{0.0f}, max{0.0f}; // the top's x-z rectangle in the box's space, less a margin
    };
    static constexpr size_t MAX_FLOORS = 31; // a bit each beside the ground's
    std::vector<Floor> m_floors;
    void CollectFloors();
    void DrawParticles();
    void SetCull(bool on, bool clockwise);
    void CountDraw(int triangles = 0);

    // Mesh programs by shading (flat, lit: plain, gloss, glass; unlit; unlit with fog).
    // Plain flat and flat glass without gloss (a faded character) are lit per vertex
    // (see VERTEX_LIT in the shader sources); plain flat items wholly nearer than the fog
    // leave it out (the pixels only interpolate).
    enum MeshVariantIndex {
        FLAT, FLAT_GLOSS, FLAT_GLASS, LIT, LIT_GLOSS, LIT_GLASS, UNLIT, UNLIT_FOGGED, FLAT_MATTE_GLASS, FLAT_UNFOGGED,
        VARIANT_COUNT
    };
    struct MeshVariant {
        GLProgram program;
        int world = -1, normalMatrix = -1, viewProjection = -1;
        int cameraPos = -1, toLight = -1, glint = -1, lightColour = -1, ambientSky = -1, ambientGround = -1;
        int fogColour = -1, fog = -1;
        int passSerial = -1; // the pass its per-pass uniforms were set for
    };
    static int VariantOf(const Material& material);
    // The copy of a mesh the variant draws: faceted where it lights vertices, welded where
    // it takes the facing from screen derivatives.
    static GLMeshCache::Form FormFor(int variant)
    {
        return variant == FLAT || variant == FLAT_MATTE_GLASS || variant == FLAT_UNFOGGED ? GLMeshCache::Form::FACETED
               : variant == FLAT_GLOSS || variant == FLAT_GLASS ? GLMeshCache::Form::WELDED
                                                                : GLMeshCache::Form::AS_MADE;
    }
    MeshVariant& UseVariant(int index);

    MeshVariant m_variants[VARIANT_COUNT];
    int m_currentVariant = -1;
    int m_passSerial = 0;
    struct PassValues {
        glm::vec3 toLight{0, 1, 0}, glint{0, 0, -1}, lightColour{1}, ambientSky{0.5f}, ambientGround{0.3f};
        glm::vec3 fogColour{0}, fog{0};
    } m_passValues;
    GLProgram m_skyProgram, m_shadowProgram, m_particleProgram, m_overlayProgram, m_occluderProgram;
    struct SkyUniforms {
        int inverseViewProjection = -1, top = -1, horizon = -1, below = -1;
    } m_su;
    struct ShadowUniforms {
        int viewProjection = -1, cameraPos = -1, fog = -1, tint = -1;
    } m_shu;
    struct ParticleUniforms {
        int viewProjection = -1, right = -1, up = -1;
    } m_pu;
    struct OverlayUniforms {
        int rect = -1, colour = -1;
    } m_ou;

    unsigned m_quadBuffer = 0, m_quadArray = 0;
    unsigned m_skyBuffer = 0, m_skyIndexBuffer = 0, m_skyArray = 0;
    int m_skyIndexCount = 0;
    // The sky's screen grid: fine enough that the per-vertex gradient looks smooth.
    static constexpr int SKY_COLUMNS = 4, SKY_ROWS = 32;
    using SkyCells = std::bitset<SKY_COLUMNS * SKY_ROWS>; // a bit a cell
    SkyCells m_skyCovered;                                // the cells its index buffer leaves out
    std::vector<uint16_t> m_skyIndices;
    unsigned m_shadowBuffer = 0, m_shadowArray = 0;
    unsigned m_particleBuffer = 0, m_particleArray = 0;
    unsigned m_occluderBuffer = 0, m_occluderArray = 0;
    std::vector<float> m_occluderData;
    // Whether the occluders' call has run yet: the first pass draws it even with nothing
    // to hide (an empty triangle), so that a driver that builds code for each new state
    // does so while the game loads, not in the steady frame a page first covers the world.
    bool m_occludersDrawn = false;
    uint32_t m_generation = 0;

    GLMeshCache m_meshes;
    std::unique_ptr<Mesh> m_groundMesh;
    TransparencySorter m_sorter;
    BlobShadows m_blobs;
    std::vector<BlobShadow> m_shadowList;
    std::vector<DrawItem> m_opaque, m_transparent, m_casters;
    std::vector<const DrawItem*> m_group;
    std::vector<uint8_t> m_drawn;
    std::vector<glm::vec4> m_rects;
    std::vector<float> m_instanceData;
    unsigned m_instanceBuffer = 0;
    struct MergedDraw {
        unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        uint32_t indexCount = 0;
        std::vector<float> key; // per item: mesh id, version and range, instance values
    };
    static constexpr int MERGED_DRAWS = 8; // a frame's runs kept apart; later ones draw as they are
    MergedDraw m_merged[MERGED_DRAWS];
    int m_mergedUsed = 0; // this frame's
    std::vector<const DrawItem*> m_mergeable;
    std::vector<float> m_mergeKey;
    std::vector<uint8_t> m_mergeVertices;
    std::vector<uint32_t> m_mergeIndices;
    std::vector<float> m_shadowData;
    std::vector<uint8_t> m_particleData;
    std::vector<ParticleBatch> m_batches;
    std::vector<ParticleSystem*> m_systems;

    CameraPass m_pass;
    int m_passIndex = -1;
    int m_width = 0, m_height = 0;
    bool m_cullOn = true, m_clockwise = true;
    GLFrameStats m_stats;
    int m_errorsLogged = 0;
    std::string m_device, m_version;
    InterfacePass m_interfacePass;
    InterfacePrepare m_interfacePrepare;
    std::vector<glm::vec4> m_occluders; // this frame's opaque interface rectangles
    // The occluders' pixels within the pass's (m_painted) and the pass's pixels outside
    // them (m_uncovered); true when the occluders cover more than half of the pass.
    bool CoverOccluded(int x0, int y0, int x1, int y1);
    // Sets the depth of the occluders' pixels nearest or, inverted (after a clear to the
    // nearest depth), that of the pixels outside them to the far plane's.
    void MaskOccluded(bool inverted, int x0, int y0, int x1, int y1);
    static void ClearDepthTo(float depth);
    // Pixel rectangles: x0, y0, past x1, past y1.
    std::vector<glm::ivec4> m_painted, m_uncovered;
    std::vector<int> m_bandEdges;
    std::vector<glm::ivec2> m_runs; // columns a band's occluders cover
    int m_occluderDepth = -1;       // the occluder program's uniform: its quads' depth
    // Whether a box in normalised device coordinates lies inside one masked rectangle.
    bool UnderInterface(const glm::vec4& ndc) const;
    bool BlobUnderInterface(const BlobShadow& blob) const;
    // Takes out of the pass's lists the items the mask wholly hides.
    void LeaveOutHidden();
    // Items small on screen whose mesh has coarser stand-ins are drawn with the coarsest
    // that looks the same at their size.
    void UseCoarser(std::vector<DrawItem>& items) const;
    glm::ivec4 m_viewport{0}; // the pass's pixels: x0, y0, past x1, past y1
    // Programs drawn so far, opaque (even bits) and blended (odd bits), by mesh variant.
    std::bitset<VARIANT_COUNT * 2> m_statesDrawn;
    std::unique_ptr<Presenter> m_presenter;
};

} // namespace eng
