#include "engine/ui/draw/UIDrawList.h"

#include "engine/core/GameObject.h"
#include "engine/core/InsertionSort.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/TextGraphic.h"
#include "engine/ui/draw/FontAtlas.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

struct UIClipPoint {
    glm::vec2 p;
    glm::vec2 uv;
};

namespace {

using ClipPoint = UIClipPoint;
constexpr float EPS = 1e-6f;
// Polygon accepts up to 8 points, and each of the four clip edges adds at most one to a convex
// shape, so 12 is the most expected.
constexpr int MAX_CLIP_POINTS = 16;

// Sutherland-Hodgman against one edge of the clip rectangle: keeps the side where
// sign * (coordinate - limit) >= 0.
int ClipEdge(const ClipPoint* in, int n, ClipPoint* out, int axis, float limit, float sign)
{
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipPoint& a = in[i];
        const ClipPoint& b = in[(i + 1) % n];
        const float da = sign * (a.p[axis] - limit);
        const float db = sign * (b.p[axis] - limit);
        // Points on the kept side are copied; a new point is added wherever an edge's two ends
        // fall on different sides.
        if (da >= 0.0f)
            out[m++] = a;
        if ((da >= 0.0f) != (db >= 0.0f) && m < MAX_CLIP_POINTS) {
            // The share of the way from a to b at which the limit is met: da = 2 and db = -6 give
            // 0.25. The ends lie on different sides here, so the divisor is not zero.
            const float t = da / (da - db);
            out[m++] = {a.p + (b.p - a.p) * t, a.uv + (b.uv - a.uv) * t};
        }
        // One pass of the loop can write two points, so it stops while there might be room for
        // only one.
        if (m >= MAX_CLIP_POINTS - 1)
            break;
    }
    return m;
}

// Adding 0.5 rounds to the nearest step: 0.5 becomes 128.
uint8_t Unorm8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Rect Intersect(const Rect& a, const Rect& b)
{
    const glm::vec2 lo = glm::max(a.min(), b.min());
    // Raising hi to lo turns rectangles that do not overlap into one of zero size instead of a
    // negative one; DrawGraphic then skips the graphic.
    const glm::vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
    return Rect::MinMax(lo, hi);
}

// The screen-space bounding box of a rectangle in a transform's local space.
Rect ScreenBounds(const glm::mat4& toScreen, const Rect& r)
{
    // Starts inside out so that the first corner sets both limits. For a rotated rectangle the
    // result is the upright box around it.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    const glm::vec2 corners[4] = {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
    for (const glm::vec2& c : corners) {
        const glm::vec2 s(toScreen * glm::vec4(c, 0.0f, 1.0f));
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return Rect::MinMax(lo, hi);
}

// The uvs at the lower left (uvA) and upper right (uvB) corners of an upright quad whose
// box is lo..hi, when its u follows x and its v follows y (no quarter turn).
bool AlignedUvs(const UIClipPoint* pts, glm::vec2 lo, glm::vec2 hi, glm::vec2& uvA, glm::vec2& uvB)
{
    for (int i = 0; i < 4; ++i) {
        if (pts[i].p == lo)
            uvA = pts[i].uv;
        else if (pts[i].p == hi)
            uvB = pts[i].uv;
    }
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 want(pts[i].p.x == lo.x ? uvA.x : uvB.x, pts[i].p.y == lo.y ? uvA.y : uvB.y);
        if (pts[i].uv != want)
            return false;
    }
    return true;
}

float NormaliseDegrees(float a)
{
    // fmod keeps the sign of its input, so -90 stays -90 and needs the extra turn to become 270.
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

} // namespace

// The state for drawing one graphic. DrawGraphic copies it for each effect and changes only the
// copy, so the graphic itself is drawn last with the original settings.
struct UIDrawList::Context {
    const Graphic* graphic = nullptr;
    glm::mat4 toScreen{1.0f};
    bool clip = false;
    Rect clipRect;
    glm::vec2 offset{0.0f};  // of an effect's copy, local units
    bool overrideColour = false;
    glm::vec4 colour{1.0f};  // straight alpha: the effect's colour when overriding
    float widen = 0.0f;      // text outline width, local units
    int triangles = 0;
};

namespace {
// A cut quad becomes at most this many rectangles; a cut must save this much area.
constexpr size_t MAX_PIECES = 32;
constexpr float MIN_CUT_AREA = 32.0f * 32.0f;
// A sprite quad's white part is drawn as plain colour when it is at least this big (each
// split adds up to four quads).
constexpr float MIN_SPLIT_SIDE = 8.0f;
constexpr float MIN_SPLIT_AREA = 24.0f * 24.0f;

} // namespace

UIDrawList::UIDrawList()
{
    // Room for the opaque rectangles of any page: none grows in a steady frame.
    m_occluders.reserve(256);
    m_opaqueRects.reserve(256);
    m_pieces.reserve(MAX_PIECES);
}

// Takes straight alpha and returns premultiplied bytes with red lowest: (1, 0, 0, 0.5) becomes
// 0x80000080.
uint32_t UIDrawList::PackColour(const glm::vec4& c)
{
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    return static_cast<uint32_t>(Unorm8(c.r * a)) | (static_cast<uint32_t>(Unorm8(c.g * a)) << 8) |
           (static_cast<uint32_t>(Unorm8(c.b * a)) << 16) | (static_cast<uint32_t>(Unorm8(a)) << 24);
}

void UIDrawList::Build(const UISpriteSource& sprites, FontAtlas* font, int screenWidth, int screenHeight)
{
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_primitives.clear();
    m_commandedPrimitives = 0;
    m_occluders.clear();
    m_opaqueRects.clear();
    m_stats = UIDrawStats();
    m_sprites = &sprites;
    m_font = font && font->loaded() ? font : nullptr;
    m_screenWidth = screenWidth;
    m_screenHeight = screenHeight;

    GraphicRegistry::UpdateIfNeeded();
    m_sorting.clear();
    for (Canvas* c : Canvas::allCanvases())
        if (c->isActiveAndEnabled() && c->sortingCanvas() == c && c->renderMode() != RenderMode::WorldSpace)
            m_sorting.push_back(c);
    InsertionSort(m_sorting.begin(), m_sorting.end(),
                  [](const Canvas* a, const Canvas* b) { return a->renderOrder() < b->renderOrder(); });

    for (Canvas* c : m_sorting) {
        DrawCanvas(*c, WorldToScreen(*c->rootCanvas()));
    }
    CloseCommand({});
}

void UIDrawList::CloseCommand(const std::string& texture)
{
    const size_t from = m_commandedPrimitives;
    m_commandedPrimitives = m_primitives.size();
    if (from == m_primitives.size())
        return;
    if (texture.empty()) {
        GatherByMode(from);
        return;
    }
    const uint32_t first = m_primitives[from].firstIndex;
    m_commands.push_back({first, static_cast<uint32_t>(m_indices.size()) - first, texture, UIDrawMode::Sprite});
}

namespace {
template <typename A, typename B> bool Overlap(const A& a, const B& b)
{
    // Strictly: boxes that only touch share no pixel (a pixel centre on the common edge
    // belongs to one side only).
    return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}
} // namespace

void UIDrawList::GatherByMode(size_t from)
{
    // Each primitive joins the last batch of its mode unless it overlaps something of a
    // batch after that one (drawn before it in the list, it must stay under it); then it
    // opens a batch of its own. Batches are drawn in order.
    m_batches.clear();
    const uint32_t first = m_primitives[from].firstIndex; // of the range (a cut primitive's move)
    size_t occluder = 0; // the first opaque rectangle after primitive i
    for (size_t i = from; i < m_primitives.size(); ++i) {
        Primitive& p = m_primitives[i];
        p.next = -1;
        while (occluder < m_occluders.size() && m_occluders[occluder] <= i)
            ++occluder;
        bool hidden = false;
        for (size_t k = occluder; k < m_occluders.size() && !hidden; ++k) {
            const glm::vec4& o = m_opaqueRects[k]; // the occluder's box, packed
            hidden = o.x <= p.lo.x && o.y <= p.lo.y && p.hi.x <= o.z && p.hi.y <= o.w;
        }
        if (hidden)
            continue; // every pixel of it is painted over, opaquely
        if (p.plainRect || p.spriteRect)
            CutAroundOccluders(i, occluder);
        int last = static_cast<int>(m_batches.size()) - 1;
        while (last >= 0 && (m_batches[static_cast<size_t>(last)].mode != p.mode ||
                             m_batches[static_cast<size_t>(last)].opaque != p.opaque))
            --last;
        bool joins = last >= 0;
        for (size_t k = static_cast<size_t>(last + 1); joins && k < m_batches.size(); ++k) {
            if (!Overlap(p, m_batches[k]))
                continue;
            for (int32_t q = m_batches[k].head; joins && q >= 0; q = m_primitives[static_cast<size_t>(q)].next)
                joins = !Overlap(p, m_primitives[static_cast<size_t>(q)]);
        }
        if (!joins) {
            Batch b;
            b.mode = p.mode;
            b.opaque = p.opaque;
            b.lo = p.lo;
            b.hi = p.hi;
            m_batches.push_back(b);
            last = static_cast<int>(m_batches.size()) - 1;
        }
        Batch& b = m_batches[static_cast<size_t>(last)];
        b.lo = glm::min(b.lo, p.lo);
        b.hi = glm::max(b.hi, p.hi);
        if (b.tail >= 0)
            m_primitives[static_cast<size_t>(b.tail)].next = static_cast<int32_t>(i);
        else
            b.head = static_cast<int32_t>(i);
        b.tail = static_cast<int32_t>(i);
    }
    // The indices of the range again, batch by batch.
    m_gathered.clear();
    for (const Batch& b : m_batches) {
        const auto start = static_cast<uint32_t>(first + m_gathered.size());
        for (int32_t q = b.head; q >= 0; q = m_primitives[static_cast<size_t>(q)].next) {
            const Primitive& p = m_primitives[static_cast<size_t>(q)];
            m_gathered.insert(m_gathered.end(), m_indices.begin() + p.firstIndex,
                              m_indices.begin() + p.firstIndex + p.indexCount);
        }
        m_commands.push_back({start, static_cast<uint32_t>(first + m_gathered.size()) - start, {}, b.mode, b.opaque});
    }
    // Cut quads' pieces were added after the range: the gathered indices fit in it.
    std::copy(m_gathered.begin(), m_gathered.end(), m_indices.begin() + first);
    m_indices.resize(first + m_gathered.size());
}

void UIDrawList::CutAroundOccluders(size_t i, size_t from)
{
    // Leaving out what a later opaque rectangle paints over changes no pixel. Axis-aligned
    // pieces that share edges with each other and with the rectangle cover every other
    // pixel centre of the quad once.
    Primitive& p = m_primitives[i];
    m_pieces.clear();
    m_pieces.push_back({p.lo, p.hi});
    bool cut = false;
    for (size_t k = from; k < m_occluders.size(); ++k) {
        const Box o{{m_opaqueRects[k].x, m_opaqueRects[k].y}, {m_opaqueRects[k].z, m_opaqueRects[k].w}};
        if (!Overlap(p, o))
            continue;
        for (size_t r = 0; r < m_pieces.size() && m_pieces.size() + 3 <= MAX_PIECES;) {
            const Box piece = m_pieces[r];
            const glm::vec2 lo = glm::max(piece.lo, o.lo), hi = glm::min(piece.hi, o.hi);
            if (hi.x <= lo.x || hi.y <= lo.y || (hi.x - lo.x) * (hi.y - lo.y) < MIN_CUT_AREA) {
                ++r;
                continue;
            }
            m_pieces[r] = m_pieces.back(); // the pieces' order does not matter: they share no pixel
            m_pieces.pop_back();
            if (lo.y > piece.lo.y)
                m_pieces.push_back({piece.lo, {piece.hi.x, lo.y}});
            if (hi.y < piece.hi.y)
                m_pieces.push_back({{piece.lo.x, hi.y}, piece.hi});
            if (lo.x > piece.lo.x)
                m_pieces.push_back({{piece.lo.x, lo.y}, {lo.x, hi.y}});
            if (hi.x < piece.hi.x)
                m_pieces.push_back({{hi.x, lo.y}, {piece.hi.x, hi.y}});
            cut = true;
        }
    }
    if (!cut)
        return;
    UIVertex v = m_vertices[m_indices[p.firstIndex]];
    // A sprite's pieces sample what it sampled there (u along x, v along y).
    const glm::vec2 size = p.hi - p.lo;
    p.firstIndex = static_cast<uint32_t>(m_indices.size());
    p.indexCount = static_cast<uint32_t>(6 * m_pieces.size());
    for (const Box& b : m_pieces) {
        const auto base = static_cast<uint32_t>(m_vertices.size());
        for (const glm::vec2& corner : {b.lo, glm::vec2(b.hi.x, b.lo.y), b.hi, glm::vec2(b.lo.x, b.hi.y)}) {
            v.position = corner;
            if (p.spriteRect)
                v.uv = p.uvA + (p.uvB - p.uvA) * ((corner - p.lo) / size);
            m_vertices.push_back(v);
        }
        for (const uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            m_indices.push_back(base + k);
    }
}

// World to screen pixels for a root canvas: none for an overlay (its world is the
// screen); a camera canvas lies in the world in front of its camera, so it is taken back
// to its root's plane, which maps to the screen like an overlay.
glm::mat4 UIDrawList::WorldToScreen(const Canvas& root) const
{
    // A camera canvas without a camera is handled like an overlay.
    if (root.renderMode() != RenderMode::ScreenSpaceCamera || !root.worldCamera())
        return glm::mat4(1.0f);
    const float s = root.scaleFactor() > 0.0f ? root.scaleFactor() : 1.0f;
    // Read from right to left: world to root-local, times the scale factor, then moved to the
    // screen's middle. On a 1920 x 1080 screen with scale 2, root-local (100, 50) lands on (1160,
    // 640).
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.5f * static_cast<float>(m_screenWidth),
                                                     0.5f * static_cast<float>(m_screenHeight), 0.0f)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(s, s, 1.0f)) * glm::inverse(root.transform().localToWorldMatrix());
}

void UIDrawList::DrawCanvas(Canvas& sorting, const glm::mat4& worldToScreen)
{
    // The graphics of this canvas and of the nested canvases drawn with it, by depth.
    m_graphics.clear();
    int contributing = 0;
    for (Canvas* c : Canvas::allCanvases()) {
        if (!c->isActiveAndEnabled() || c->sortingCanvas() != &sorting)
            continue;
        const std::vector<Graphic*>& list = GraphicRegistry::GetGraphicsForCanvas(c);
        m_graphics.insert(m_graphics.end(), list.begin(), list.end());
        ++contributing;
    }
    if (contributing > 1)
        InsertionSort(m_graphics.begin(), m_graphics.end(), // nearly in order: canvas by canvas
                      [](const Graphic* a, const Graphic* b) { return a->depth() < b->depth(); });
    for (Graphic* g : m_graphics)
        DrawGraphic(*g, worldToScreen, sorting);
}

// Intersects the enabled masks from the graphic's own object up to the sorting canvas. Returns
// false when there is none, and clip is then left untouched.
bool UIDrawList::ClipFor(const Graphic& g, const Canvas& sorting, Rect& clip) const
{
    bool any = false;
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        const RectMask2D* mask = t->gameObject().GetComponent<RectMask2D>();
        if (mask && mask->enabled()) {
            // Masks clip in screen space; the canvas above maps their rectangles there.
            const glm::mat4 toScreen = WorldToScreen(*sorting.rootCanvas()) * t->localToWorldMatrix();
            const Rect r = ScreenBounds(toScreen, mask->clipRect());
            // The first mask sets the rectangle, because clip holds no usable value before it.
            clip = any ? Intersect(clip, r) : r;
            any = true;
        }
        // Tested after the mask, so a mask on the canvas object itself still counts while those
        // above it do not.
        if (&t->gameObject() == &sorting.gameObject())
            break;
    }
    return any;
}

void UIDrawList::DrawGraphic(Graphic& g, const glm::mat4& worldToScreen, const Canvas& sorting)
{
    if (!g.isActiveAndEnabled() || g.depth() < 0)
        return;
    const auto* text = dynamic_cast<const TextGraphic*>(&g);
    const glm::vec4 colour = g.drawColor();
    // Text spans may carry their own alpha; the label's group and tint still rule.
    const float gate = text ? g.tint().a * g.inheritedAlpha() : colour.a;
    // Written as a negation so that a NaN alpha is skipped as well as zero and below.
    if (!(gate > 0.0f)) {
        ++m_stats.skipped;
        return;
    }

    Context ctx;
    ctx.graphic = &g;
    ctx.toScreen = worldToScreen * g.transform().localToWorldMatrix();
    ctx.clip = ClipFor(g, sorting, ctx.clipRect);
    // Masks that leave no common area hide the graphic and its effects, so no geometry is worked
    // out.
    if (ctx.clip && (ctx.clipRect.width <= 0.0f || ctx.clipRect.height <= 0.0f)) {
        ++m_stats.skipped;
        return;
    }

    // Each cast is tried only if the earlier ones failed. A graphic of none of these kinds emits
    // nothing and is counted as skipped.
    const auto* image = text ? nullptr : dynamic_cast<const Image*>(&g);
    const auto* raw = text || image ? nullptr : dynamic_cast<const RawImage*>(&g);
    // Takes the context as an argument so that effects can draw the same graphic again with
    // altered settings.
    const auto draw = [&](Context& c) {
        if (text)
            DrawText(*text, c);
        else if (image)
            DrawImage(*image, c);
        else if (raw)
            DrawRawImage(*raw, c);
    };

    // Effects first, behind the graphic, in their order on the object.
    m_effects.clear();
    g.gameObject().GetComponents(m_effects);
    for (Shadow* e : m_effects) {
        if (!e->enabled())
            continue;
        Context copy = ctx;
        copy.overrideColour = true;
        // Text passes white with only the shared alpha, because DrawText multiplies in each run's
        // own alpha later. Other graphics pass their final colour.
        copy.colour = e->DrawColor(text ? glm::vec4(1.0f, 1.0f, 1.0f, gate) : colour);
        if (!(copy.colour.a > 0.0f))
            continue;
        const glm::vec2 d = e->effectDistance();
        if (const auto* outline = dynamic_cast<const Outline*>(e)) {
            // A text outline is one pass with a thicker glyph edge. Other graphics have no such
            // edge to move and are repeated at four diagonal offsets instead.
            if (text) {
                copy.widen = outline->width();
                draw(copy);
            } else {
                for (const glm::vec2 s : {glm::vec2(1, 1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(-1, -1)}) {
                    // A distance of (2, 3) gives the offsets (2, 3), (2, -3), (-2, 3) and (-2,
                    // -3).
                    copy.offset = d * s;
                    draw(copy);
                }
            }
        } else {
            copy.offset = d;
            draw(copy);
        }
        // Effect geometry counts too, so a graphic whose shadow alone is visible is not recorded
        // as skipped.
        ctx.triangles += copy.triangles;
    }
    draw(ctx);
    if (ctx.triangles > 0)
        ++m_stats.graphics;
    else
        ++m_stats.skipped;
}

void UIDrawList::MissingSprite(const std::string& name, const Graphic& g)
{
    // insert tells whether the name is new, so a sprite is logged once however many graphics use
    // it. Build does not clear the set, so later calls stay quiet too.
    if (!m_reported.insert(name).second)
        return;
    Log::Error("ui: sprite \"" + name + "\" of \"" + g.gameObject().name() + "\" is not in the sprite atlas; not drawn");
}

// Lists the corners counter-clockwise from the minimum with matching uvs. Empty rectangles are
// dropped here, so callers may pass collapsed pieces.
void UIDrawList::Quad(Context& ctx, const Rect& r, const glm::vec2& uvMin, const glm::vec2& uvMax, uint32_t colour,
                      UIDrawMode mode, uint8_t edge)
{
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    const glm::vec2 p[4] = {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
    const glm::vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    Polygon(ctx, p, uv, 4, colour, mode, edge);
}

void UIDrawList::Polygon(Context& ctx, const glm::vec2* local, const glm::vec2* uv, int count, uint32_t colour,
                         UIDrawMode mode, uint8_t edge)
{
    if (count < 3 || count > 8)
        return;
    ClipPoint a[MAX_CLIP_POINTS], b[MAX_CLIP_POINTS];
    const glm::mat4& m = ctx.toScreen;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int i = 0; i < count; ++i) {
        const glm::vec2 q = local[i] + ctx.offset;
        a[i] = {glm::vec2(m[0][0] * q.x + m[1][0] * q.y + m[3][0], m[0][1] * q.x + m[1][1] * q.y + m[3][1]), uv[i]};
        lo = glm::min(lo, a[i].p);
        hi = glm::max(hi, a[i].p);
    }
    int n = count;
    const ClipPoint* pts = a;
    if (ctx.clip) {
        const Rect& c = ctx.clipRect;
        if (hi.x <= c.xMin() || lo.x >= c.xMax() || hi.y <= c.yMin() || lo.y >= c.yMax())
            return; // wholly outside
        if (lo.x < c.xMin() || hi.x > c.xMax() || lo.y < c.yMin() || hi.y > c.yMax()) {
            n = ClipEdge(a, n, b, 0, c.xMin(), 1.0f);
            n = ClipEdge(b, n, a, 0, c.xMax(), -1.0f);
            n = ClipEdge(a, n, b, 1, c.yMin(), 1.0f);
            n = ClipEdge(b, n, a, 1, c.yMax(), -1.0f);
            if (n < 3)
                return;
        }
    }
    Add(ctx, pts, n, colour, mode, edge, true);
}

void UIDrawList::Add(Context& ctx, const UIClipPoint* pts, int n, uint32_t colour, UIDrawMode mode, uint8_t edge,
                     bool split)
{
    Primitive prim;
    prim.lo = glm::vec2(std::numeric_limits<float>::max());
    prim.hi = glm::vec2(-std::numeric_limits<float>::max());
    for (int i = 0; i < n; ++i) {
        prim.lo = glm::min(prim.lo, pts[i].p);
        prim.hi = glm::max(prim.hi, pts[i].p);
    }
    // An upright rectangle: four points, on each of the box's corners once.
    bool upright = n == 4 && prim.hi.x > prim.lo.x && prim.hi.y > prim.lo.y;
    unsigned corners = 0;
    for (int i = 0; i < n && upright; ++i) {
        const bool left = pts[i].p.x == prim.lo.x, bottom = pts[i].p.y == prim.lo.y;
        upright = (left || pts[i].p.x == prim.hi.x) && (bottom || pts[i].p.y == prim.hi.y);
        corners |= 1u << ((left ? 0 : 1) + (bottom ? 0 : 2));
    }
    upright = upright && corners == 15u;
    // A split's pieces come as SpriteMagnified when the whole quad was.
    if ((mode == UIDrawMode::Sprite || mode == UIDrawMode::SpriteMagnified) && m_texels && !m_ownPicture) {
        glm::vec2 uvLo = pts[0].uv, uvHi = pts[0].uv;
        for (int i = 1; i < n; ++i) {
            uvLo = glm::min(uvLo, pts[i].uv);
            uvHi = glm::max(uvHi, pts[i].uv);
        }
        glm::vec2 uvA(0.0f), uvB(0.0f);
        const bool aligned = upright && AlignedUvs(pts, prim.lo, prim.hi, uvA, uvB);
        const uint8_t texels = m_texels->Classify(uvLo, uvHi, prim.hi - prim.lo, aligned);
        if (texels & SpriteTexels::CLEAR)
            return; // colour times clear texels: nothing to blend
        if (texels & SpriteTexels::WHITE)
            mode = UIDrawMode::Solid; // colour times white: the colour
        if (mode == UIDrawMode::Sprite && aligned && m_texels->MagnifiedAlong(uvA, uvB, prim.hi - prim.lo))
            mode = UIDrawMode::SpriteMagnified; // (a split's pieces keep the whole quad's filtering)
        else if (mode == UIDrawMode::Sprite && upright && m_texels->Magnified(uvLo, uvHi, prim.hi - prim.lo))
            mode = UIDrawMode::SpriteMagnified;
        if (split && aligned && mode != UIDrawMode::Solid && SplitSprite(ctx, prim.lo, prim.hi, uvA, uvB, colour, mode))
            return;
        prim.opaqueRect = (texels & SpriteTexels::OPAQUE) != 0;
        prim.spriteRect = aligned && mode != UIDrawMode::Solid;
        prim.uvA = uvA;
        prim.uvB = uvB;
    } else {
        prim.opaqueRect = mode == UIDrawMode::Solid;
    }
    // Opaque: a colour of alpha 1 over opaque texels, on an upright rectangle.
    prim.opaqueRect = prim.opaqueRect && (colour >> 24) == 255 && upright;
    prim.plainRect = upright && mode == UIDrawMode::Solid;
    prim.opaque = mode == UIDrawMode::Solid && (colour >> 24) == 255;
    if (prim.opaqueRect) {
        m_occluders.push_back(static_cast<uint32_t>(m_primitives.size()));
        m_opaqueRects.emplace_back(prim.lo, prim.hi);
    }
    prim.mode = mode;
    prim.firstIndex = static_cast<uint32_t>(m_indices.size());
    prim.indexCount = static_cast<uint32_t>(3 * (n - 2));
    m_primitives.push_back(prim);
    const auto base = static_cast<uint32_t>(m_vertices.size());
    for (int i = 0; i < n; ++i) {
        UIVertex v;
        v.position = pts[i].p;
        v.uv = pts[i].uv;
        v.colour = colour;
        v.mode = static_cast<uint8_t>(mode);
        v.edge = edge;
        m_vertices.push_back(v);
    }
    for (int i = 1; i + 1 < n; ++i) {
        m_indices.push_back(base);
        m_indices.push_back(base + static_cast<uint32_t>(i));
        m_indices.push_back(base + static_cast<uint32_t>(i + 1));
    }
    ctx.triangles += n - 2;
    m_stats.triangles += n - 2;
}

bool UIDrawList::SplitSprite(Context& ctx, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvA, glm::vec2 uvB, uint32_t colour,
                             UIDrawMode mode)
{
    const glm::vec2 size = hi - lo;
    const SpriteTexels::Layout layout = m_texels->Split(uvA, uvB, size);
    const glm::vec2 liveLo = layout.liveLo, liveHi = layout.liveHi;
    const bool trimmed = liveLo != glm::vec2(0.0f) || liveHi != glm::vec2(1.0f);
    const bool white = layout.white && (layout.whiteHi.x - layout.whiteLo.x) * size.x >= MIN_SPLIT_SIDE &&
                       (layout.whiteHi.y - layout.whiteLo.y) * size.y >= MIN_SPLIT_SIDE &&
                       (layout.whiteHi.x - layout.whiteLo.x) * (layout.whiteHi.y - layout.whiteLo.y) * size.x * size.y >=
                           MIN_SPLIT_AREA;
    if (!trimmed && !white)
        return false;
    // Pieces as fractions of the box; the corners of neighbours are computed from the
    // same fractions, so the pieces share their edges exactly and cover each pixel of
    // the live part once.
    const auto piece = [&](glm::vec2 f0, glm::vec2 f1, UIDrawMode pieceMode) {
        if (f1.x <= f0.x || f1.y <= f0.y)
            return;
        const glm::vec2 p0 = lo + size * f0, p1 = lo + size * f1;
        const glm::vec2 t0 = uvA + (uvB - uvA) * f0, t1 = uvA + (uvB - uvA) * f1;
        const UIClipPoint quad[4] = {{p0, t0}, {{p1.x, p0.y}, {t1.x, t0.y}}, {p1, t1}, {{p0.x, p1.y}, {t0.x, t1.y}}};
        Add(ctx, quad, 4, colour, pieceMode, 0, false);
    };
    if (!white) {
        piece(liveLo, liveHi, mode);
        return true;
    }
    const glm::vec2 w0 = layout.whiteLo, w1 = layout.whiteHi;
    piece(liveLo, {liveHi.x, w0.y}, mode);                 // below the white
    piece({liveLo.x, w1.y}, liveHi, mode);                 // above it
    piece({liveLo.x, w0.y}, {w0.x, w1.y}, mode);           // left of it
    piece({w1.x, w0.y}, {liveHi.x, w1.y}, mode);           // right of it
    piece(w0, w1, UIDrawMode::Solid);                      // the white: colour times 1
    return true;
}

// Writes the outline of a partial radial fill to out and returns the number of points, 0 when
// there is nothing to fill. A partial fill is the centre, the start, the corners passed and the
// end, so out needs room for 7.
int UIDrawList::RadialFill(const Rect& r, int method, int origin, bool clockwise, float amount, glm::vec2* out)
{
    if (!(amount > 0.0f) || r.width <= 0.0f || r.height <= 0.0f)
        return 0;
    // A full fill is the plain rectangle without a centre point.
    if (amount >= 1.0f) {
        out[0] = r.min();
        out[1] = {r.xMax(), r.yMin()};
        out[2] = r.max();
        out[3] = {r.xMin(), r.yMax()};
        return 4;
    }
    origin = std::clamp(origin, 0, 3);
    // The fill is worked out in a frame where the centre is (0, 0) and the rectangle
    // spans bmin..bmax, so that equal shares cover equal parts of a square's sides.
    glm::vec2 bmin(-1.0f), bmax(1.0f);
    float span = 360.0f, start = 0.0f;
    if (method == static_cast<int>(FillMethod::Radial90)) {
        // The centre is one corner of the rectangle. For origin 0, the bottom left, INWARD is the
        // 45 degree diagonal, so a clockwise fill starts at 90 degrees, straight up, and turns
        // towards the right.
        static const glm::vec2 MINS[4] = {{0, 0}, {0, -1}, {-1, -1}, {-1, 0}};
        static const float INWARD[4] = {45.0f, -45.0f, -135.0f, 135.0f};
        bmin = MINS[origin];
        bmax = bmin + glm::vec2(1.0f);
        span = 90.0f;
        start = INWARD[origin] + (clockwise ? 45.0f : -45.0f);
    } else if (method == static_cast<int>(FillMethod::Radial180)) {
        // The centre is the middle of one side. For origin 0, the bottom, a clockwise fill starts
        // at 180 degrees, on the left, and passes over the top.
        static const glm::vec2 MINS[4] = {{-1, 0}, {0, -1}, {-1, -1}, {-1, -1}};
        static const glm::vec2 MAXS[4] = {{1, 1}, {1, 1}, {1, 0}, {0, 1}};
        static const float INWARD[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        bmin = MINS[origin];
        bmax = MAXS[origin];
        span = 180.0f;
        start = INWARD[origin] + (clockwise ? 90.0f : -90.0f);
    } else {
        // The centre is the rectangle's own. The starting direction is the same for both turning
        // directions, and origin 0 points down.
        static const float STARTS[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
        start = STARTS[origin];
    }
    const float sweep = span * amount;
    const float dir = clockwise ? -1.0f : 1.0f;

    const auto toRect = [&](const glm::vec2& n) { return r.min() + (n - bmin) / (bmax - bmin) * r.size(); };
    // Sends a ray from the centre and returns the point where it first meets a side, mapped to the
    // rectangle.
    const auto boundary = [&](float degrees) {
        const float rad = glm::radians(degrees);
        const glm::vec2 d(std::cos(rad), std::sin(rad));
        float t = std::numeric_limits<float>::max();
        for (int axis = 0; axis < 2; ++axis) {
            float c = 0.0f;
            if (d[axis] > EPS)
                c = bmax[axis] / d[axis];
            else if (d[axis] < -EPS)
                c = bmin[axis] / d[axis];
            // Drops sides that run through the centre itself, as with the 90 and 180 degree fills;
            // they would pull the point back to the centre.
            if (c > EPS)
                t = std::min(t, c);
        }
        return toRect(d * t);
    };

    int n = 0;
    out[n++] = toRect(glm::vec2(0.0f));
    out[n++] = boundary(start);
    // Corners passed on the way, in sweep order.
    float deltas[4];
    glm::vec2 corners[4];
    int k = 0;
    for (const glm::vec2 c : {bmin, glm::vec2(bmax.x, bmin.y), bmax, glm::vec2(bmin.x, bmax.y)}) {
        // This corner is the centre of a 90 degree fill, so it has no direction and is already in
        // out.
        if (glm::dot(c, c) < EPS)
            continue;
        const float angle = glm::degrees(std::atan2(c.y, c.x));
        // Degrees from the start, counted along the sweep: turning clockwise from 90, a corner at
        // 45 gives 45.
        const float delta = NormaliseDegrees((angle - start) * dir);
        // Corners level with the start or end are left out, because the boundary points already
        // cover them and would form empty triangles.
        if (delta > 1e-3f && delta < sweep - 1e-3f) {
            int at = k++;
            // Insertion by angle, moving larger entries up, so the outline does not cross itself.
            while (at > 0 && deltas[at - 1] > delta) {
                deltas[at] = deltas[at - 1];
                corners[at] = corners[at - 1];
                --at;
            }
            deltas[at] = delta;
            corners[at] = c;
        }
    }
    for (int i = 0; i < k; ++i)
        out[n++] = toRect(corners[i]);
    out[n++] = boundary(start + dir * sweep);
    return n;
}

void UIDrawList::DrawImage(const Image& image, Context& ctx)
{
    const std::string& name = image.activeSprite();
    const AtlasRegion* region = nullptr;
    // An image without a sprite name is a solid rectangle. One whose named sprite cannot be found
    // is reported and not drawn at all.
    if (!name.empty()) {
        region = m_sprites->Find(name);
        if (!region) {
            MissingSprite(name, image);
            return;
        }
    }
    const UIDrawMode mode = region ? UIDrawMode::Sprite : UIDrawMode::Solid;
    const glm::vec2 uv0 = region ? region->uvMin : glm::vec2(0.0f);
    const glm::vec2 uv1 = region ? region->uvMax : glm::vec2(0.0f);
    const uint32_t colour = PackColour(ctx.overrideColour ? ctx.colour : image.drawColor());
    const Rect drawing = image.GetDrawingRect();
    const auto uvAt = [&](const glm::vec2& p) {
        // The floor avoids dividing by zero when the drawing rectangle has no width or height.
        const glm::vec2 t = (p - drawing.min()) / glm::max(drawing.size(), glm::vec2(EPS));
        return uv0 + (uv1 - uv0) * t;
    };

    switch (image.type()) {
    case ImageType::Simple:
        Quad(ctx, drawing, uv0, uv1, colour, mode);
        return;
    case ImageType::Filled: {
        const FillMethod method = image.fillMethod();
        if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
            const Rect f = image.GetFilledRect();
            const SpriteInfo* info = region ? SpriteCatalog::Find(name) : nullptr;
            if (info && info->border != glm::vec4(0.0f)) // a bordered bar keeps its ends
                DrawSliced(image, ctx, region, drawing, &f, colour, mode);
            else
                Quad(ctx, f, uvAt(f.min()), uvAt(f.max()), colour, mode);
            return;
        }
        glm::vec2 fan[MAX_RADIAL_POINTS];
        const int n = RadialFill(drawing, static_cast<int>(method), image.fillOrigin(), image.fillClockwise(),
                                 image.fillAmount(), fan);
        // A partial fan that passes one corner also has 4 points, so the amount has to be tested
        // as well.
        if (n == 4 && image.fillAmount() >= 1.0f) {
            Quad(ctx, drawing, uv0, uv1, colour, mode);
            return;
        }
        // One triangle at a time: the fan is star-shaped around its centre, not convex.
        for (int i = 1; i + 1 < n; ++i) {
            // Uvs come from each point's place in the full drawing rectangle, so the fill uncovers
            // the sprite without stretching it.
            const glm::vec2 p[3] = {fan[0], fan[i], fan[i + 1]};
            const glm::vec2 uv[3] = {uvAt(p[0]), uvAt(p[1]), uvAt(p[2])};
            Polygon(ctx, p, uv, 3, colour, mode, 0);
        }
        return;
    }
    case ImageType::Sliced:
    case ImageType::Tiled:
        DrawSliced(image, ctx, region, drawing, nullptr, colour, mode);
        return;
    }
}

// Nine-slice geometry of the image's sprite over drawing, cut to limit when given (a
// bar whose fill keeps its rounded ends). Without a border the sprite is stretched.
void UIDrawList::DrawSliced(const Image& image, Context& ctx, const AtlasRegion* region, const Rect& drawing,
                            const Rect* limit, uint32_t colour, UIDrawMode mode)
{
    const glm::vec2 uv0 = region ? region->uvMin : glm::vec2(0.0f);
    const glm::vec2 uv1 = region ? region->uvMax : glm::vec2(0.0f);
    glm::vec4 border = region ? region->border : glm::vec4(0.0f);
    float ppu = 1.0f;
    if (const SpriteInfo* info = region ? SpriteCatalog::Find(image.activeSprite()) : nullptr) {
        // The catalog's border replaces the atlas region's when the sprite has an entry there.
        border = info->border;
        // Converts border pixels to canvas units: 200 pixels per unit against a canvas reference
        // of 100 gives 2, so a 20 pixel border is 10 units wide.
        if (info->pixelsPerUnit > 0.0f)
            ppu = info->pixelsPerUnit / image.canvas()->referencePixelsPerUnit();
    }
    // One piece, cut to the limit with its uvs following.
    const auto piece = [&](const Rect& r, glm::vec2 pUv0, glm::vec2 pUv1) {
        if (!limit) {
            Quad(ctx, r, pUv0, pUv1, colour, mode);
            return;
        }
        const glm::vec2 lo = glm::max(r.min(), limit->min());
        const glm::vec2 hi = glm::min(r.max(), limit->max());
        // A piece wholly beyond the limit is dropped, which is how an emptier bar loses its far
        // end.
        if (hi.x <= lo.x || hi.y <= lo.y)
            return;
        const glm::vec2 span = glm::max(r.size(), glm::vec2(EPS));
        // Moves the uvs by the share that was cut. A piece from x = 0 to 100 with a limit at 25
        // keeps the first quarter of its uv range.
        const glm::vec2 a = pUv0 + (pUv1 - pUv0) * ((lo - r.min()) / span);
        const glm::vec2 b = pUv0 + (pUv1 - pUv0) * ((hi - r.min()) / span);
        Quad(ctx, Rect::MinMax(lo, hi), a, b, colour, mode);
    };
    if (!region || border == glm::vec4(0.0f)) {
        piece(drawing, uv0, uv1);
        return;
    }
    const glm::vec2 spriteSize = glm::max(glm::vec2(region->size), glm::vec2(1.0f));
    glm::vec4 b = border / ppu; // canvas units: left, bottom, right, top
    // Borders larger than the rectangle shrink in proportion.
    if (b.x + b.z > drawing.width && b.x + b.z > 0.0f) {
        // Borders of 30 and 30 on a width of 40 become 20 and 20. The middle column is then empty
        // and Quad drops it.
        const float f = drawing.width / (b.x + b.z);
        b.x *= f;
        b.z *= f;
    }
    if (b.y + b.w > drawing.height && b.y + b.w > 0.0f) {
        const float f = drawing.height / (b.y + b.w);
        b.y *= f;
        b.w *= f;
    }
    const float xs[4] = {drawing.xMin(), drawing.xMin() + b.x, drawing.xMax() - b.z, drawing.xMax()};
    const float ys[4] = {drawing.yMin(), drawing.yMin() + b.y, drawing.yMax() - b.w, drawing.yMax()};
    // Uv change per sprite pixel, since the border used for the uvs is measured in those pixels.
    const glm::vec2 du = (uv1 - uv0) / spriteSize;
    // Uses the original border, not the converted and shrunk b, so a corner still shows its whole
    // piece of the sprite when it is drawn smaller.
    const float us[4] = {uv0.x, uv0.x + border.x * du.x, uv1.x - border.z * du.x, uv1.x};
    const float vs[4] = {uv0.y, uv0.y + border.y * du.y, uv1.y - border.w * du.y, uv1.y};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !image.fillCenter())
                continue;
            piece(Rect::MinMax({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}), {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
        }
}

void UIDrawList::DrawRawImage(const RawImage& image, Context& ctx)
{
    const RectTransform* rt = image.rectTransform();
    if (!rt)
        return;
    // A named sprite is drawn through its window, a picture of its own (a video frame,
    // rows top first, so v runs down) as a command of its own, anything else as the
    // plain colour.
    const AtlasRegion* region = image.texture().empty() ? nullptr : m_sprites->Find(image.texture());
    const uint32_t colour = PackColour(ctx.overrideColour ? ctx.colour : image.drawColor());
    if (!region && !image.texture().empty() && externalTexture && externalTexture(image.texture())) {
        const Rect& w = image.uvRect();
        CloseCommand({});
        m_ownPicture = true; // its uvs are not the atlas's
        Quad(ctx, rt->rect(), {w.min().x, 1.0f - w.min().y}, {w.max().x, 1.0f - w.max().y}, colour,
             UIDrawMode::Sprite);
        m_ownPicture = false;
        CloseCommand(image.texture());
        return;
    }
    if (!region) {
        Quad(ctx, rt->rect(), glm::vec2(0.0f), glm::vec2(0.0f), colour, UIDrawMode::Solid);
        return;
    }
    const Rect& w = image.uvRect();
    const glm::vec2 size = region->uvMax - region->uvMin;
    Quad(ctx, rt->rect(), region->uvMin + size * w.min(), region->uvMin + size * w.max(), colour, UIDrawMode::Sprite);
}

void UIDrawList::DrawText(const TextGraphic& text, Context& ctx)
{
    // Reported once and only when there is text to show; the flag is not reset by Build.
    if (!m_font) {
        if (!m_fontReported && !text.text().empty()) {
            m_fontReported = true;
            Log::Error("ui: no font is loaded; text is not drawn");
        }
        return;
    }
    const TextLayoutResult& layout = text.layout();
    const glm::vec4 tint = text.tint();
    const float alpha = tint.a * text.inheritedAlpha();
    for (const PlacedRun& run : layout.runs) {
        if (run.kind == TextRun::Kind::Sprite) {
            // The widened outline pass leaves inline sprites out, since they have no glyph edge to
            // move. A shadow still draws them, using its own colour.
            if (!ctx.overrideColour || ctx.widen <= 0.0f)
                DrawInlineSprite(run, ctx, ctx.offset, ctx.overrideColour ? ctx.colour.a : run.style.color.a * alpha);
            continue;
        }
        glm::vec4 c = run.style.color * tint;
        c.a = run.style.color.a * alpha;
        if (ctx.overrideColour) {
            // The effect replaces the colour but keeps the run's transparency: an effect alpha of
            // 0.5 on a run of 0.5 gives 0.25.
            const float a = ctx.colour.a * run.style.color.a;
            c = ctx.colour;
            c.a = a;
        }
        if (!(c.a > 0.0f))
            continue;
        int edge = run.style.bold ? BOLD_EDGE : TEXT_EDGE;
        // Converts the outline width from local units to font ems, then atlas pixels, then steps
        // of the stored distance. A lower edge value makes the glyph thicker.
        if (ctx.widen > 0.0f && run.style.size > 0.0f)
            edge -= static_cast<int>(ctx.widen / run.style.size * FontAtlas::EM_PIXELS * FontAtlas::DISTANCE_SCALE);
        // The offset is zero because Polygon adds ctx.offset itself; passing it here as well would
        // move a shadow twice. The lower limit also keeps the value from wrapping when it is cast
        // to a byte.
        DrawGlyphs(run, ctx, glm::vec2(0.0f), PackColour(c), static_cast<uint8_t>(std::max<int>(edge, MIN_EDGE)));
    }
}

// Walks the run by code point with a pen on the baseline. Glyph metrics are in ems, so they are
// multiplied by the font size, while bitmap sizes are in atlas pixels and use texel.
void UIDrawList::DrawGlyphs(const PlacedRun& run, Context& ctx, const glm::vec2& offset, uint32_t colour, uint8_t edge)
{
    const float size = run.style.size;
    const float extra = run.style.bold ? FontAtlas::BOLD_EXTRA : 0.0f;
    const float slant = run.style.italic ? ITALIC_SLANT : 0.0f;
    const float texel = size / FontAtlas::EM_PIXELS;
    glm::vec2 pen = run.position + offset;
    uint32_t previous = 0;
    const std::string_view s = run.text;
    for (size_t i = 0; i < s.size();) {
        const uint32_t cp = FontAtlas::NextCodepoint(s, i);
        if (previous)
            pen.x += m_font->Kerning(previous, cp) * size;
        previous = cp;
        const FontGlyph* g = m_font->Glyph(cp);
        // Without a glyph there is no advance to move by, so the rest of the run is not drawn.
        if (!g)
            return;
        // A glyph without a baked image draws nothing but still moves the pen.
        if (g->baked) {
            const float x0 = pen.x + g->offset.x * size;
            const float y1 = pen.y + g->offset.y * size;
            const float x1 = x0 + static_cast<float>(g->size.x) * texel;
            const float y0 = y1 - static_cast<float>(g->size.y) * texel;
            // The shear grows with height above the baseline, so the top leans right and parts
            // below the baseline lean left. It is zero for upright text.
            const float s0 = (y0 - pen.y) * slant, s1 = (y1 - pen.y) * slant;
            const glm::vec2 p[4] = {{x0 + s0, y0}, {x1 + s0, y0}, {x1 + s1, y1}, {x0 + s1, y1}};
            const glm::vec2 t0(g->texel), t1(g->texel + g->size);
            // The top of the glyph is at the smaller texel row, so the bottom corners take t1.y.
            // The coordinates are passed on in texels.
            const glm::vec2 uv[4] = {{t0.x, t1.y}, {t1.x, t1.y}, {t1.x, t0.y}, {t0.x, t0.y}};
            Polygon(ctx, p, uv, 4, colour, UIDrawMode::Text, edge);
        }
        pen.x += (g->advance + extra) * size;
    }
}

void UIDrawList::DrawInlineSprite(const PlacedRun& run, Context& ctx, const glm::vec2& offset, float alpha)
{
    const std::vector<std::string>& names = m_sprites->inlineSprites();
    // An index outside the inline list is ignored without a report; only a listed name that the
    // atlas lacks is logged.
    if (run.sprite < 0 || run.sprite >= static_cast<int>(names.size()) || !(alpha > 0.0f))
        return;
    const AtlasRegion* region = m_sprites->Find(names[static_cast<size_t>(run.sprite)]);
    if (!region) {
        MissingSprite(names[static_cast<size_t>(run.sprite)], *ctx.graphic);
        return;
    }
    // An icon a little taller than the capitals, standing on the descent line's middle,
    // centred in its advance.
    const float size = run.style.size;
    const float height = std::min(run.width, size);
    const float aspect = region->size.y > 0 ? static_cast<float>(region->size.x) / static_cast<float>(region->size.y) : 1.0f;
    // For an advance of 20, a font size of 24 and a 32 x 64 sprite, the height is 20, the width 10
    // and the left margin 5.
    const float width = std::min(height * aspect, run.width);
    const float bottom = run.position.y - m_font->descent() * size * 0.5f;
    const float left = run.position.x + (run.width - width) * 0.5f;
    Context local = ctx;
    // The offset is already part of the rectangle passed to Quad, so it is cleared here to keep
    // Polygon from adding it again.
    local.offset = glm::vec2(0.0f);
    // Outside effects the sprite keeps its own colours; the text colour affects only its alpha.
    glm::vec4 c = ctx.overrideColour ? ctx.colour : glm::vec4(1.0f);
    c.a = alpha;
    Quad(local, Rect(left + offset.x, bottom + offset.y, width, height), region->uvMin, region->uvMax, PackColour(c),
         UIDrawMode::Sprite);
    ctx.triangles += local.triangles;
}

} // namespace eng
