#pragma once
// UIDrawList: the whole interface of a frame as one stream of triangles, built on the
// CPU and drawn by a back end in one call. Root and overriding canvases are drawn in
// renderOrder(), each one's graphics in depth order, with their drawColor(); images
// (simple, sliced, tiled as sliced, filled), raw images, text and rich text with inline
// sprites, shadows and outlines. Masks (RectMask2D) clip on the CPU, so no scissor
// state breaks the batch. Each vertex says how its pixel is coloured: a texel of the
// sprite atlas, a glyph's distance field from the font atlas, or the plain colour.
//
// Positions are screen pixels from the bottom left. Sprite uvs are atlas coordinates
// (0..1, v up); text uvs are font-atlas texels (rows top first), which the back end
// divides by the font texture's size, so glyphs baked while the list is built stay right.
//
// Build reuses its buffers: a steady interface allocates nothing per frame.
#include "engine/ui/Rect.h"
#include "engine/ui/draw/SpriteAtlas.h"
#include "engine/ui/draw/SpriteTexels.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace eng {

class Canvas;
class FontAtlas;
class Graphic;
class Image;
class RawImage;
class Shadow;
class TextGraphic;
struct PlacedRun;
struct UIClipPoint; // a point of a polygon being added: screen position and uv

// Where the sprites come from: the game's SpriteAtlas (SpriteAtlasSource) or a test's.
class UISpriteSource {
public:
    virtual ~UISpriteSource() = default;
    virtual const AtlasRegion* Find(std::string_view name) const = 0;
    virtual const AtlasRegion& White() const = 0;
    virtual const std::vector<std::string>& inlineSprites() const = 0;
};

// SpriteMagnified: a sprite drawn at its atlas scale or larger, whose filtering reads
// level 0 alone (a sampler without mip levels gives the same pixels, for less work).
enum class UIDrawMode : uint8_t { Sprite = 0, Text = 1, Solid = 2, SpriteMagnified = 3 };

struct UIVertex {
    glm::vec2 position{0.0f}; // screen pixels
    glm::vec2 uv{0.0f};
    uint32_t colour = 0;      // premultiplied RGBA8, r in the lowest byte; one per polygon
    uint8_t mode = 0;         // UIDrawMode
    uint8_t edge = 0;         // text: the field value drawn as the glyph's edge
    uint8_t pad[2] = {0, 0};
};
static_assert(sizeof(UIVertex) == 24, "the back end's vertex layout");

struct UIDrawCommand {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // Empty: the sprite and font atlases. Else a picture of its own (a video frame),
    // drawn in Sprite mode with its whole uv range on the sprite unit.
    std::string texture;
    // How every pixel of the command is coloured (its vertices' mode): a back end draws
    // each mode with a program of its own, which samples only what that mode needs.
    UIDrawMode mode = UIDrawMode::Sprite;
    // Plain colour of alpha 1 on every pixel: blending changes nothing, so a back end may
    // draw it without (a software rasteriser then does not read what is under it).
    bool opaque = false;
};

struct UIDrawStats {
    int graphics = 0;  // graphics that produced triangles
    int skipped = 0;   // hidden by alpha 0, or fully clipped
    int triangles = 0;
};

class UIDrawList {
public:
    UIDrawList();
    // Field values of a glyph's edge: regular, bold (heavier), and the lowest an
    // outline may widen to.
    static constexpr uint8_t TEXT_EDGE = 128;
    static constexpr uint8_t BOLD_EDGE = 108;
    static constexpr uint8_t MIN_EDGE = 12;
    // Slant of italic glyphs (x per y).
    static constexpr float ITALIC_SLANT = 0.2f;

    // The interface as it stands, for a screen of the given size (pixels). font may be
    // nullptr or unloaded: text is then left out.
    void Build(const UISpriteSource& sprites, FontAtlas* font, int screenWidth, int screenHeight);

    const std::vector<UIVertex>& vertices() const { return m_vertices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    // One command per mode and layer (opaque plain colour apart): triangles of one mode
    // are gathered into one command, moved in front of what came between them only where
    // they overlap none of it, so every pixel is blended in the list's order. A raw image showing a picture of its
    // own (see externalTexture) is a command of its own, in its place.
    const std::vector<UIDrawCommand>& commands() const { return m_commands; }
    const UIDrawStats& stats() const { return m_stats; }
    bool empty() const { return m_indices.empty(); }

    // Whether a texture name outside the atlas is a picture the back end can bind (video
    // frames); without it such raw images are drawn as their plain colour.
    std::function<bool(std::string_view)> externalTexture;

    // Screen rectangles (min x, min y, max x, max y, pixels from the bottom left) that the
    // list covers with opaque pixels: a plain or sprite quad, upright, of a colour and
    // texels all opaque. Nothing drawn before the list shows there; triangles of the list
    // wholly inside a later one are left out, and an upright quad of plain colour is drawn
    // around the later ones that cover much of it (a page's dim around its panel).
    const std::vector<glm::vec4>& opaqueRects() const { return m_opaqueRects; }

    // What the atlas holds where (nullptr: nothing known): sprite triangles whose texels
    // are all plain white become Solid, all clear ones are left out, upright quads drawn
    // at the atlas's scale or larger become SpriteMagnified. Same pixels, less sampling.
    void SetTexels(const SpriteTexels* texels) { m_texels = texels; }

    // Premultiplies a straight-alpha colour into a vertex colour.
    static uint32_t PackColour(const glm::vec4& straight);

    // The polygon (a fan from points[0]) of a radial fill of rect, in rect's space; the
    // count of points, 0 when nothing is filled. Origins and directions as in Image.h.
    static int RadialFill(const Rect& rect, int method, int origin, bool clockwise, float amount, glm::vec2* points);
    static constexpr int MAX_RADIAL_POINTS = 8;

private:
    struct Context; // the graphic being drawn: its matrix, clip, colours
    glm::mat4 WorldToScreen(const Canvas& rootCanvas) const;
    void DrawCanvas(Canvas& sortingCanvas, const glm::mat4& worldToScreen);
    void DrawGraphic(Graphic& g, const glm::mat4& worldToScreen, const Canvas& sortingCanvas);
    void DrawImage(const Image& image, Context& ctx);
    void DrawSliced(const Image& image, Context& ctx, const AtlasRegion* region, const Rect& drawing, const Rect* limit,
                    uint32_t colour, UIDrawMode mode);
    void DrawRawImage(const RawImage& image, Context& ctx);
    void DrawText(const TextGraphic& text, Context& ctx);
    void DrawGlyphs(const PlacedRun& run, Context& ctx, const glm::vec2& offset, uint32_t colour, uint8_t edge);
    void DrawInlineSprite(const PlacedRun& run, Context& ctx, const glm::vec2& offset, float alpha);
    void Quad(Context& ctx, const Rect& r, const glm::vec2& uvMin, const glm::vec2& uvMax, uint32_t colour, UIDrawMode mode,
              uint8_t edge = 0);
    // A convex polygon in the graphic's local space, clipped and added as a fan.
    void Polygon(Context& ctx, const glm::vec2* local, const glm::vec2* uv, int count, uint32_t colour, UIDrawMode mode,
                 uint8_t edge);
    // Adds a clipped convex polygon (screen space). split: an upright sprite quad may be
    // drawn as pieces (SplitSprite).
    void Add(Context& ctx, const UIClipPoint* pts, int n, uint32_t colour, UIDrawMode mode, uint8_t edge, bool split);
    // Draws an upright sprite quad (box lo..hi) as its parts that read more than clear
    // texels, its largest white part as plain colour; false when that gains nothing.
    // uvA and uvB: the uvs at lo and hi (u follows x, v follows y).
    bool SplitSprite(Context& ctx, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvA, glm::vec2 uvB, uint32_t colour,
                     UIDrawMode mode);
    bool ClipFor(const Graphic& g, const Canvas& sortingCanvas, Rect& clip) const;
    void MissingSprite(const std::string& name, const Graphic& g);
    // Ends the commands at the list's end: the triangles since the last command gathered
    // by mode (texture empty), or one command drawn from a picture of its own.
    void CloseCommand(const std::string& texture);
    void GatherByMode(size_t firstPrimitive);
    // Draws primitive i (an upright plain or sprite quad) as the rectangles of it that the
    // opaque rectangles m_occluders[from..] leave uncovered, when they cover some of it.
    void CutAroundOccluders(size_t i, size_t from);

    // A polygon as added: its indices, screen box and mode, for gathering by mode.
    struct Primitive {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        glm::vec2 lo{0.0f}, hi{0.0f};
        UIDrawMode mode = UIDrawMode::Sprite;
        bool opaqueRect = false; // covers its box with opaque pixels
        bool plainRect = false;  // an upright quad of one plain colour
        bool spriteRect = false; // an upright sprite quad, u along x and v along y
        glm::vec2 uvA{0.0f}, uvB{0.0f}; // a sprite rect's uvs at lo and at hi
        bool opaque = false;     // plain colour of alpha 1
        int32_t next = -1;       // the next primitive of its batch
    };
    struct Batch {
        UIDrawMode mode = UIDrawMode::Sprite;
        bool opaque = false;
        glm::vec2 lo{0.0f}, hi{0.0f};
        int32_t head = -1, tail = -1;
    };

    std::vector<UIVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<UIDrawCommand> m_commands;
    std::vector<Primitive> m_primitives;
    size_t m_commandedPrimitives = 0; // primitives already in commands
    std::vector<Batch> m_batches;
    std::vector<uint32_t> m_gathered;
    std::vector<uint32_t> m_occluders; // primitives that are opaque rectangles, in order (boxes: m_opaqueRects)
    struct Box {
        glm::vec2 lo{0.0f}, hi{0.0f};
    };
    std::vector<Box> m_pieces; // of the quad being cut
    std::vector<glm::vec4> m_opaqueRects;
    const SpriteTexels* m_texels = nullptr;
    bool m_ownPicture = false; // adding a raw image's picture of its own
    UIDrawStats m_stats;
    const UISpriteSource* m_sprites = nullptr;
    FontAtlas* m_font = nullptr;
    int m_screenWidth = 0, m_screenHeight = 0;

    std::vector<Canvas*> m_sorting;
    std::vector<Graphic*> m_graphics;
    std::vector<Shadow*> m_effects;
    std::unordered_set<std::string> m_reported; // missing sprites already logged
    bool m_fontReported = false;
};

// The game's sprite atlas as a sprite source.
class SpriteAtlasSource final : public UISpriteSource {
public:
    explicit SpriteAtlasSource(const SpriteAtlas& atlas) : m_atlas(atlas) {}
    const AtlasRegion* Find(std::string_view name) const override { return m_atlas.Find(name); }
    const AtlasRegion& White() const override { return m_atlas.White(); }
    const std::vector<std::string>& inlineSprites() const override { return m_atlas.inlineSprites(); }

private:
    const SpriteAtlas& m_atlas;
};

} // namespace eng
