#include "engine/render/gl/GLInterfaceRenderer.h"

#include "engine/render/gl/GLDevice.h"
#include "engine/render/gl/GLHeaders.h"
#include "engine/render/gl/GLRenderBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/draw/FontAtlas.h"
#include "engine/ui/draw/SpriteAtlas.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace eng {

namespace {

const char* const UI_VERTEX = R"(
layout(location = 0) in vec2 a_position; // screen pixels
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;   // premultiplied
layout(location = 3) in vec2 a_params;   // mode (0 sprite, 1 text, 2 plain), text edge 0..255
uniform vec2 u_screen;                    // 2 / surface size
uniform vec2 u_fontTexel;                 // 1 / font texture size
out vec2 v_uv;
// Every polygon of the list has one colour: flat, not interpolated (the same value, and
// less work per pixel for a software rasteriser).
flat out vec4 v_colour;
flat out float v_mode;
flat out float v_edge;
void main()
{
    bool text = a_params.x > 0.5 && a_params.x < 1.5;
    v_uv = text ? a_uv * u_fontTexel : a_uv;
    v_colour = a_colour;
    v_mode = a_params.x;
    v_edge = a_params.y / 255.0;
    gl_Position = vec4(a_position * u_screen - 1.0, 0.0, 1.0);
}
)";

// One program per mode (definitions in front): a software rasteriser pays for every
// texture it samples, whether the pixel uses it or not.
const char* const UI_FRAGMENT = R"(
in vec2 v_uv;
flat in vec4 v_colour;
flat in float v_mode;
flat in float v_edge;
uniform sampler2D u_sprites;
uniform sampler2D u_font;
layout(location = 0) out vec4 o_colour;
void main()
{
#if defined(MODE_SPRITE)
    vec4 shade = texture(u_sprites, v_uv);
#elif defined(MODE_TEXT)
    float d = texture(u_font, v_uv).r;
    // Anti-aliasing over about one screen pixel, whatever the text size.
    float w = max(fwidth(d) * 0.6, 1.0 / 255.0);
    vec4 shade = vec4(smoothstep(v_edge - w, v_edge + w, d));
#else
    vec4 shade = vec4(1.0);
#endif
    o_colour = v_colour * shade;
}
)";

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

const std::vector<uint8_t>& WhitePixel()
{
    static const std::vector<uint8_t> white = {255, 255, 255, 255};
    return white;
}

// Uploads levels 1 and down of the bound texture, each texel the rounded mean of the 2x2
// texels under it (premultiplied RGBA8; an odd last row or column is used twice).
// glGenerateMipmap would do the same, but under llvmpipe it builds a blit program first:
// about 14 MB more peak memory, for a picture made once.
void UploadMipLevels(int width, int height, const std::vector<uint8_t>& base)
{
    std::vector<uint8_t> level, next;
    const uint8_t* from = base.data();
    for (int l = 1; width > 1 || height > 1; ++l) {
        const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
        next.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row0 = from + static_cast<size_t>(std::min(2 * y, height - 1)) * static_cast<size_t>(width) * 4;
            const uint8_t* row1 = from + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * static_cast<size_t>(width) * 4;
            uint8_t* out = next.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
            for (int x = 0; x < w; ++x) {
                const size_t a = static_cast<size_t>(std::min(2 * x, width - 1)) * 4;
                const size_t b = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * 4;
                for (size_t c = 0; c < 4; ++c)
                    out[x * 4 + c] = static_cast<uint8_t>((row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level.swap(next);
        from = level.data();
        width = w;
        height = h;
    }
}

} // namespace

std::unique_ptr<GLInterfaceRenderer> GLInterfaceRenderer::Create(std::string& error)
{
    if (GLDevice::generation() == 0) {
        error = "no OpenGL context is current";
        return nullptr;
    }
    std::unique_ptr<GLInterfaceRenderer> r(new GLInterfaceRenderer());
    if (!r->Init(error))
        return nullptr;
    return r;
}

std::unique_ptr<GLInterfaceRenderer> GLInterfaceRenderer::CreateForGame(GLRenderBackend& backend,
                                                                         const std::string& assetsRoot, std::string& error)
{
    std::unique_ptr<GLInterfaceRenderer> r = Create(error);
    if (!r)
        return nullptr;
    // Layout needs only the sprites' places and sizes; their pixels are drawn the first
    // time the interface shows something, so that the first frames come up at once.
    SpriteAtlas& atlas = SpriteAtlas::Shared();
    if (!atlas.Build(assetsRoot, false))
        Log::Error("ui: the sprite atlas was built with errors (see above); those sprites are not drawn");
    FontAtlas& font = FontAtlas::Shared();
    std::string why;
    if (font.Load(FontAtlas::ConfiguredPaths(), why)) {
        FontMetrics::SetCurrent(&font);
        Log::Info("ui: font \"" + font.path() + "\"");
    } else {
        Log::Error("ui: no font could be loaded (" + why + "); text is not drawn");
    }
    static SpriteAtlasSource source(atlas);
    Sources sources;
    sources.sprites = &source;
    sources.spriteImage = [&atlas, assetsRoot](int width, int height) {
        // Drawn at the scale the surface shows the canvas at (half size at 540x960: a
        // quarter of the texture), again when a resize changes it.
        const float scale = SpriteAtlas::ScaleFor(width, height);
        const bool unmade = atlas.pixels().empty() && !atlas.pixelsReleased();
        if (atlas.width() > 0 && (unmade || atlas.pixelScale() != scale))
            atlas.Build(assetsRoot, true, scale); // errors were logged by the first build
        return UITextureImage{atlas.width(), atlas.height(), &atlas.pixels(), atlas.version()};
    };
    sources.spritesUploaded = [&atlas] { atlas.ReleasePixels(); }; // 3.5 MB less to keep at 540x960
    sources.font = font.loaded() ? &font : nullptr;
    r->SetSources(std::move(sources));
    r->Install(backend);
    return r;
}

GLInterfaceRenderer::~GLInterfaceRenderer()
{
    if (!GLDevice::Owns(m_generation))
        return;
    const GLuint textures[] = {m_spriteTexture, m_fontTexture};
    const GLuint buffers[] = {m_vertexBuffer, m_indexBuffer};
    glDeleteTextures(2, textures);
    for (const External& e : m_externals)
        glDeleteTextures(1, &e.texture);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &m_array);
    glDeleteSamplers(1, &m_levelZeroSampler);
}

namespace {
bool WholePicture(const UITextureImage& image)
{
    return image.pixels && image.width > 0 && image.height > 0 &&
           image.pixels->size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}
} // namespace

void GLInterfaceRenderer::SetExternalImages(ExternalImages images)
{
    m_externalImages = std::move(images);
    m_list.externalTexture = [this](std::string_view name) {
        UITextureImage image;
        return m_externalImages(name, image) && WholePicture(image);
    };
}

unsigned GLInterfaceRenderer::ExternalTexture(const std::string& name)
{
    UITextureImage image;
    if (!m_externalImages || !m_externalImages(name, image) || !WholePicture(image))
        return 0;
    auto it = std::find_if(m_externals.begin(), m_externals.end(), [&](const External& e) { return e.name == name; });
    if (it == m_externals.end()) {
        External e;
        e.name = name;
        glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        e.version = image.version + 1; // never the picture's version: upload it now
        it = m_externals.insert(m_externals.end(), std::move(e));
    }
    glBindTexture(GL_TEXTURE_2D, it->texture);
    if (it->version != image.version) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (it->width != image.width || it->height != image.height)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.pixels->data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.pixels->data());
        it->version = image.version;
        it->width = image.width;
        it->height = image.height;
        ++m_stats.uploads;
    }
    return it->texture;
}

bool GLInterfaceRenderer::Init(std::string& error)
{
    m_generation = GLDevice::generation();
    static const char* const MODES[MODE_COUNT][2] = {
        {"interface sprite", "#define MODE_SPRITE\n"},
        {"interface text", "#define MODE_TEXT\n"},
        {"interface solid", "#define MODE_SOLID\n"},
    };
    for (int i = 0; i < MODE_COUNT; ++i) {
        ModeProgram& p = m_programs[i];
        if (!p.program.Build(MODES[i][0], UI_VERTEX, UI_FRAGMENT, error, MODES[i][1]))
            return false;
        p.screen = p.program.Uniform("u_screen");
        p.fontTexel = p.program.Uniform("u_fontTexel");
        p.sprites = p.program.Uniform("u_sprites");
        p.font = p.program.Uniform("u_font");
    }

    glGenVertexArrays(1, &m_array);
    glBindVertexArray(m_array);
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    constexpr GLsizei STRIDE = sizeof(UIVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(UIVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(UIVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE, Offset(offsetof(UIVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_UNSIGNED_BYTE, GL_FALSE, STRIDE, Offset(offsetof(UIVertex, mode)));
    glBindVertexArray(0);

    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    m_spriteTexture = textures[0];
    m_fontTexture = textures[1];
    for (const GLuint t : textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glGenSamplers(1, &m_levelZeroSampler);
    glSamplerParameteri(m_levelZeroSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_levelZeroSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_levelZeroSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_levelZeroSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Until real textures come: a white sprite texel, an empty field.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, m_spriteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, WhitePixel().data());
    const uint8_t empty = 0;
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &empty);
    m_spriteWidth = m_spriteHeight = m_fontWidth = m_fontHeight = 1;
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void GLInterfaceRenderer::Install(GLRenderBackend& backend)
{
    backend.SetInterfacePass([this](int width, int height) { DrawPrepared(width, height); },
                             [this](int width, int height, std::vector<glm::vec4>& opaqueRects) {
                                 Prepare(width, height, opaqueRects);
                             });
}

void GLInterfaceRenderer::Prepare(int width, int height, std::vector<glm::vec4>& opaqueRects)
{
    m_preparedFrame = -1;
    if (!m_sources.sprites)
        return;
    // What the toolkit's own render phase does, done first: the list must be the one the
    // present phase draws.
    Canvas::ForceUpdateCanvases();
    m_preparedMs = BuildList(width, height);
    m_preparedFrame = Time::frameCount;
    m_preparedWidth = width;
    m_preparedHeight = height;
    opaqueRects.insert(opaqueRects.end(), m_list.opaqueRects().begin(), m_list.opaqueRects().end());
}

void GLInterfaceRenderer::DrawPrepared(int width, int height)
{
    if (m_preparedFrame != Time::frameCount || width != m_preparedWidth || height != m_preparedHeight) {
        RenderFrame(width, height);
        return;
    }
    m_preparedFrame = -1;
    DrawList(width, height, m_preparedMs);
}

void GLInterfaceRenderer::RenderFrame(int width, int height)
{
    if (!m_sources.sprites)
        return;
    DrawList(width, height, BuildList(width, height));
}

double GLInterfaceRenderer::BuildList(int width, int height)
{
    const auto start = std::chrono::steady_clock::now();
    m_list.Build(*m_sources.sprites, m_sources.font, width, height);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void GLInterfaceRenderer::DrawList(int width, int height, double ms)
{
    if (m_list.empty()) { // nothing to draw: no texture is needed yet
        m_stats = UIRenderStats();
        m_stats.buildMs = ms;
        return;
    }
    const UITextureImage image = m_sources.spriteImage ? m_sources.spriteImage(width, height) : UITextureImage{};
    // Read while the pixels are still here (they are freed once uploaded); the lists of
    // later frames use it.
    m_texels.Update(image.width, image.height, image.pixels, image.version);
    m_list.SetTexels(m_texels.empty() ? nullptr : &m_texels);
    if (image.version != m_listSpriteVersion) { // redrawn at another scale: its places moved
        m_list.Build(*m_sources.sprites, m_sources.font, width, height);
        m_listSpriteVersion = image.version;
    }
    Draw(m_list, image, m_sources.font, width, height);
    m_stats.buildMs = ms;
}

void GLInterfaceRenderer::UploadSprites(const UITextureImage& image)
{
    const bool usable = image.pixels && image.width > 0 && image.height > 0 &&
                        image.pixels->size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (!usable || (image.version == m_spriteVersion && image.pixels == m_spriteSource))
        return;
    m_spriteVersion = image.version;
    m_spriteSource = image.pixels;
    glBindTexture(GL_TEXTURE_2D, m_spriteTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels->data());
    UploadMipLevels(image.width, image.height, *image.pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    m_spriteWidth = image.width;
    m_spriteHeight = image.height;
    ++m_stats.uploads;
    if (m_sources.spritesUploaded)
        m_sources.spritesUploaded();
}

void GLInterfaceRenderer::UploadFont(const FontAtlas* font)
{
    if (!font || !font->loaded() || font->pixels().empty())
        return;
    if (font->version() == m_fontVersion && font == m_fontSource)
        return;
    m_fontVersion = font->version();
    m_fontSource = font;
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    // Rows of one-byte texels are tightly packed. Under the default alignment of 4, GL would
    // expect a row of 5 texels to take 8 bytes and read the image skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage is allocated again only when the size changes; otherwise the texels are overwritten
    // in place.
    if (font->width() != m_fontWidth || font->height() != m_fontHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->width(), font->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font->pixels().data());
        m_fontWidth = font->width();
        m_fontHeight = font->height();
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_fontWidth, m_fontHeight, GL_RED, GL_UNSIGNED_BYTE,
                        font->pixels().data());
    }
    ++m_stats.uploads;
}

void GLInterfaceRenderer::Draw(const UIDrawList& list, const UITextureImage& sprites, const FontAtlas* font, int width,
                               int height)
{
    m_stats = UIRenderStats();
    if (width <= 0 || height <= 0)
        return;
    UploadSprites(sprites);
    UploadFont(font);
    if (list.empty())
        return;

    const std::vector<UIVertex>& vertices = list.vertices();
    const std::vector<uint32_t>& indices = list.indices();
    glBindVertexArray(m_array);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    const auto vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(UIVertex));
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW); // orphan last frame's
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
    const auto indexBytes = static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices.data());

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    glActiveTexture(GL_TEXTURE0); // from here on: pictures of their own bind here too
    glBindTexture(GL_TEXTURE_2D, m_spriteTexture);
    int current = -1;
    bool external = false; // unit 0 holds a picture of its own
    bool sampling = false;  // unit 0 samples through m_levelZeroSampler
    bool blending = true;
    for (const UIDrawCommand& c : list.commands()) {
        unsigned texture = m_spriteTexture;
        if (!c.texture.empty() && (texture = ExternalTexture(c.texture)) == 0)
            continue;
        if (texture != m_spriteTexture || external) {
            glBindTexture(GL_TEXTURE_2D, texture);
            external = texture != m_spriteTexture;
        }
        const bool levelZero = c.mode == UIDrawMode::SpriteMagnified;
        if (levelZero != sampling) {
            glBindSampler(0, levelZero ? m_levelZeroSampler : 0);
            sampling = levelZero;
        }
        const int mode = levelZero ? static_cast<int>(UIDrawMode::Sprite) : std::clamp(static_cast<int>(c.mode), 0, MODE_COUNT - 1);
        if (mode != current) {
            current = mode;
            const ModeProgram& p = m_programs[mode];
            glUseProgram(p.program.id());
            glUniform2f(p.screen, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
            glUniform2f(p.fontTexel, 1.0f / static_cast<float>(m_fontWidth), 1.0f / static_cast<float>(m_fontHeight));
            glUniform1i(p.sprites, 0);
            glUniform1i(p.font, 1);
        }
        if (c.opaque != !blending) {
            blending = !c.opaque;
            if (blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       Offset(c.firstIndex * sizeof(uint32_t)));
        ++m_stats.drawCalls;
    }
    if (sampling)
        glBindSampler(0, 0);
    if (!blending)
        glEnable(GL_BLEND);
    glBindVertexArray(0);
    m_stats.vertices = static_cast<int>(vertices.size());
    m_stats.triangles = static_cast<int>(indices.size() / 3);
}

} // namespace eng
