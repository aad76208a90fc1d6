#pragma once
// GLInterfaceRenderer: draws the interface toolkit's canvases over the finished world,
// in the back end's interface pass. Each frame it builds a UIDrawList on the CPU and
// draws it in a few calls, one program per mode of colouring (a sprite texel, a glyph's
// distance field, a plain colour): the sprite atlas (RGBA, premultiplied, mipmapped) and
// the font atlas (distance fields) are bound on two units.
// Textures are uploaded again only when their version changes; the vertex stream is
// orphaned and refilled every frame. Premultiplied blending (none for the commands of
// opaque plain colour), no depth test.
//
// Needs a current context for its whole life; destroy it before the context.
#include "engine/ui/draw/UIDrawList.h"

#include "engine/render/gl/GLProgram.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FontAtlas;
class GLRenderBackend;

// Pixels of the sprite texture: width x height RGBA8 texels, rows bottom-up.
struct UITextureImage {
    int width = 0;
    int height = 0;
    const std::vector<uint8_t>* pixels = nullptr;
    uint32_t version = 0;
};

struct UIRenderStats {
    int drawCalls = 0;
    int vertices = 0;
    int triangles = 0;
    int uploads = 0;         // textures uploaded this frame
    double buildMs = 0.0;    // CPU time of the draw list
};

class GLInterfaceRenderer {
public:
    // What the interface is drawn from.
    struct Sources {
        const UISpriteSource* sprites = nullptr;
        // The sprite texture as it stands, for a surface of that size (the source may
        // redraw it at the scale the surface needs).
        std::function<UITextureImage(int width, int height)> spriteImage;
        std::function<void()> spritesUploaded;       // the texture holds them now (optional)
        FontAtlas* font = nullptr;                   // nullptr: no text
    };

    static std::unique_ptr<GLInterfaceRenderer> Create(std::string& error);
    // The game's interface: the shared sprite atlas (built with pixels here) and the
    // shared font from the setting "ui.font", whose metrics become the toolkit's;
    // installed on the back end. A font that does not load is logged and text is left
    // out; nullptr only when the renderer itself cannot be made (error says why).
    static std::unique_ptr<GLInterfaceRenderer> CreateForGame(GLRenderBackend& backend, const std::string& assetsRoot,
                                                              std::string& error);
    ~GLInterfaceRenderer();
    GLInterfaceRenderer(const GLInterfaceRenderer&) = delete;
    GLInterfaceRenderer& operator=(const GLInterfaceRenderer&) = delete;

    void SetSources(Sources sources) { m_sources = std::move(sources); }
    // Pictures of their own by texture name (video frames: width x height RGBA8, rows top
    // first), for raw images showing them; each is uploaded again when its version changes.
    using ExternalImages = std::function<bool(std::string_view name, UITextureImage& out)>;
    void SetExternalImages(ExternalImages images);
    // Makes this the back end's interface pass (the renderer must outlive the back end's
    // use of it: uninstall with backend.SetInterfacePass(nullptr) or destroy both).
    void Install(GLRenderBackend& backend);

    // Builds the list from the sources and draws it on a surface of width x height.
    void RenderFrame(int width, int height);
    // The two halves of RenderFrame, as the installed pass runs them: Prepare lays the
    // canvases out and builds the list before the world is drawn (the list's opaque
    // rectangles go to opaqueRects); DrawPrepared draws it, or builds it again when it
    // was not prepared in this frame for this size.
    void Prepare(int width, int height, std::vector<glm::vec4>& opaqueRects);
    void DrawPrepared(int width, int height);
    // Draws a list built elsewhere.
    void Draw(const UIDrawList& list, const UITextureImage& sprites, const FontAtlas* font, int width, int height);

    const UIDrawList& drawList() const { return m_list; }
    const UIRenderStats& stats() const { return m_stats; }

private:
    GLInterfaceRenderer() = default;
    bool Init(std::string& error);
    double BuildList(int width, int height);              // the list from the sources; its time in ms
    void DrawList(int width, int height, double buildMs); // the built list, timed as given
    void UploadSprites(const UITextureImage& image);
    void UploadFont(const FontAtlas* font);
    // The GL texture of an external picture, uploaded when it changed; 0 when there is none.
    unsigned ExternalTexture(const std::string& name);

    Sources m_sources;
    UIDrawList m_list;
    SpriteTexels m_texels;
    UIRenderStats m_stats;
    int m_preparedFrame = -1, m_preparedWidth = 0, m_preparedHeight = 0;
    double m_preparedMs = 0.0;
    // A program per UIDrawMode (in its order).
    static constexpr int MODE_COUNT = 3;
    struct ModeProgram {
        GLProgram program;
        int screen = -1, fontTexel = -1, sprites = -1, font = -1;
    };
    ModeProgram m_programs[MODE_COUNT];
    // Sprites drawn at the atlas's scale or larger (SpriteMagnified) sample through this:
    // no mip levels, the same pixels, a cheaper sampler for a software rasteriser.
    unsigned m_levelZeroSampler = 0;
    unsigned m_array = 0, m_vertexBuffer = 0, m_indexBuffer = 0;
    unsigned m_spriteTexture = 0, m_fontTexture = 0;
    uint32_t m_spriteVersion = 0, m_fontVersion = 0;
    int m_spriteWidth = 0, m_spriteHeight = 0;
    int m_fontWidth = 0, m_fontHeight = 0;
    const void* m_spriteSource = nullptr; // the pixels the sprite texture came from
    uint32_t m_listSpriteVersion = 0;     // the sprite image the last list was built against
    const void* m_fontSource = nullptr;
    uint32_t m_generation = 0;

    struct External {
        std::string name;
        unsigned texture = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
    };
    ExternalImages m_externalImages;
    std::vector<External> m_externals;
};

} // namespace eng
