/*
 * Turns game templates into icons with straight alpha. RenderKind spawns and poses the items in
 * two rounds: the first gathers world vertices, from which ReachOf and PlaceCamera derive one
 * camera for the whole list, and the second draws each item over black and over white and hands
 * the pair to Matte. Items are built one at a time, because the vertex gathering goes over every
 * enabled renderer, not just those of one item. Init must succeed before RenderKind, which
 * otherwise reports that there is no context. The item builders only store closures, so nothing is
 * spawned until RenderKind calls them.
 */
#include "tools/thumbnails/ThumbnailRenderer.h"

#include "data/CharacterSkin.h"
#include "data/SkinCondition.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLHeaders.h"
#include "engine/render/gl/GLRenderBackend.h"
#include "engine/render/gl/RenderSettings.h"
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/level/TqResourcesManager.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleSkin.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* RESOURCES_TABLE = "Resources/ResourcesTable";
constexpr const char* BOTTLE_TEMPLATE = "Templates/Objects/BottleClassic";

// Where the items of a kind reach in the camera's frame, as the bounds of x - t z and
// x + t z (and the same for y): enough to place a camera that sees all of them.
struct Reach {
    // A camera at (cx, cz) sees a vertex when |x - cx| <= t (z - cz), that is, when cx - t cz >= x
    // - t z and cx + t cz <= x + t z. The low bounds therefore keep the largest x - t z and the
    // high bounds the smallest x + t z, each starting at the extreme that the first vertex
    // replaces.
    float lowX = std::numeric_limits<float>::lowest(), highX = std::numeric_limits<float>::max();
    float lowY = std::numeric_limits<float>::lowest(), highY = std::numeric_limits<float>::max();
    float nearZ = std::numeric_limits<float>::max(), farZ = std::numeric_limits<float>::lowest();
    bool empty = true;
};

// The camera's axes in world space. One slope serves both x and y, which holds only because the
// picture is square.
struct Frame {
    glm::vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float slope = 1.0f; // tan of half the field of view, less the margin
};

// The world positions of every vertex drawn now.
void AddVertices(std::vector<glm::vec3>& out)
{
    // A renderer left over from another item would be measured too and would widen the shared
    // framing.
    for (eng::Renderer* r : eng::Renderer::Enabled()) {
        const eng::Mesh* mesh = r->drawMesh();
        if (!mesh)
            continue;
        const glm::mat4& world = r->transform().localToWorldMatrix();
        for (const glm::vec3& p : mesh->positions())
            out.emplace_back(world * glm::vec4(p, 1.0f));
    }
}

// Vertices lower than keepAbove only count for the clip planes: they may run out of
// the picture at its bottom edge.
Reach ReachOf(const std::vector<glm::vec3>& vertices, const Frame& frame, float keepAbove)
{
    Reach reach;
    const float t = frame.slope;
    for (const glm::vec3& w : vertices) {
        const float x = glm::dot(w, frame.right), y = glm::dot(w, frame.up), z = glm::dot(w, frame.forward);
        reach.nearZ = std::min(reach.nearZ, z);
        reach.farZ = std::max(reach.farZ, z);
        // The depth range above already includes this vertex, so a cropped part is still drawn
        // down to the picture's edge instead of being cut by a clip plane. If no vertex reaches
        // keepAbove, the reach stays empty.
        if (w.y < keepAbove)
            continue;
        reach.lowX = std::max(reach.lowX, x - t * z);
        reach.highX = std::min(reach.highX, x + t * z);
        reach.lowY = std::max(reach.lowY, y - t * z);
        reach.highY = std::min(reach.highY, y + t * z);
        reach.empty = false;
    }
    return reach;
}

// The closest camera position (in the frame's coordinates) from which every vertex lies
// inside |x| <= t z and |y| <= t z, centred on the axis that limits it.
glm::vec3 PlaceCamera(const Reach& reach, const Frame& frame)
{
    // The bounds are both met exactly at z = (high - low) / 2t. With t = 0.2 and vertices at x =
    // -1 and x = 1, both at z = 0, lowX is 1 and highX is -1, so cx = -2 / 0.4 = -5: five units
    // back, where the half width is 0.2 * 5 = 1.
    const float t = frame.slope;
    const float cx = (reach.highX - reach.lowX) / (2.0f * t);
    const float cy = (reach.highY - reach.lowY) / (2.0f * t);
    // Forward is +z, so the smaller z lies farther back. Taking it satisfies both axes, and the
    // looser axis is centred with room to spare.
    return {(reach.lowX + reach.highX) * 0.5f, (reach.lowY + reach.highY) * 0.5f, std::min(cx, cy)};
}

// Makes a new object on every call, which the caller must destroy. Returns null with error set
// when either the load or the instantiation fails.
eng::GameObject* SpawnTemplate(const std::string& path, std::string& error)
{
    eng::GameObject* tpl = eng::LoadTemplate(path);
    if (!tpl) {
        error = "template \"" + path + "\" did not load (see the log)";
        return nullptr;
    }
    eng::GameObject* go = eng::Instantiate(*tpl);
    if (!go)
        error = "template \"" + path + "\" could not be instantiated";
    return go;
}

// The player model a character wears, as the level manager picks it.
const char* ModelOf(const CharacterSkin& record)
{
    // A positive LevelPassed decides first; the male flag only counts for the other records.
    if (record.LevelPassed > 0)
        return "Characters/Daily";
    return record.male ? "Characters/Male" : "Characters/Female";
}

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// keeps slight overshoots from wrapping round.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

ThumbnailRenderer::ThumbnailRenderer() = default;

ThumbnailRenderer::~ThumbnailRenderer()
{
    // Runs while the back end and the GL context still exist, so whatever the reset releases can
    // still reach them.
    eng::Engine::ResetAll();
    m_render.reset(); // the GL back end goes before its context
    // Null when Init never got as far as a working platform.
    if (m_platform)
        m_platform->Shutdown();
}

bool ThumbnailRenderer::Init(int size, int supersample, std::string& error)
{
    if (size < 8 || supersample < 1 || size * supersample > 4096) {
        error = "icon size " + std::to_string(size) + " x" + std::to_string(supersample) + " is out of range";
        return false;
    }
    m_size = size;
    m_supersample = supersample;
    const int pixels = size * supersample;
    m_platform = std::make_unique<eng::Platform>();
    eng::PlatformConfig config;
    config.title = "thumbnails";
    config.width = pixels;
    config.height = pixels;
    config.resizable = false;
    config.hidden = true;
    config.vsync = false;
    config.forceOffscreen = true;
    // A platform that failed to start is dropped here, so the destructor does not shut it down.
    // After the later failures it is kept, and the destructor does.
    if (!m_platform->Init(config, error)) {
        m_platform.reset();
        return false;
    }
    eng::Engine::RemoveSystem(m_platform.get()); // frames are read, never shown
    const glm::ivec2 drawable = m_platform->drawableSize();
    // A larger surface is fine, since Draw sets its viewport and reads back only the first pixels
    // x pixels; a smaller one would leave part of the picture undefined.
    if (drawable.x < pixels || drawable.y < pixels) {
        error = "the offscreen surface is " + std::to_string(drawable.x) + "x" + std::to_string(drawable.y) +
                ", not " + std::to_string(pixels) + "x" + std::to_string(pixels);
        return false;
    }
    auto backend = eng::GLRenderBackend::Create(error);
    if (!backend)
        return false;
    // Drawn directly by Draw, not by the frame loop: posing frames draw nothing.
    m_render = std::make_unique<eng::RenderSystem>(std::move(backend));

    // Only the item: no fog, ground, sky or shadows (the sky is skipped because the
    // camera clears depth only; the background is Draw's).
    eng::RenderSettings& s = eng::RenderSettings::Current();
    s.fog = false;
    s.ground = false;
    s.shadows = false;
    return true;
}

bool ThumbnailRenderer::Draw(const glm::vec3& background, eng::CaptureImage& out, std::string& error)
{
    const int pixels = m_size * m_supersample;
    glViewport(0, 0, pixels, pixels);
    // glClear obeys the scissor box and the colour and depth masks, so state left by an earlier
    // render could keep parts of the old picture. All of it is reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_render->Render();
    glFinish();
    // Four channels are requested because Matte rejects anything else, although it works out
    // coverage from the colours and ignores the alpha read here.
    return eng::ScreenCapture::ReadPixels({0, 0, pixels, pixels}, 4, out, error);
}

bool ThumbnailRenderer::RenderKind(const std::vector<ThumbnailItem>& items, const ThumbnailView& view,
                                   std::vector<eng::CaptureImage>& out, std::string& error)
{
    // On success out holds one image per item at the same index, which main relies on to name the
    // files. After a failure it may hold the icons finished so far.
    out.clear();
    if (!m_render) {
        error = "no rendering context";
        return false;
    }
    Frame frame;
    const glm::quat look = eng::EulerToQuat({view.pitch, 0.0f, 0.0f});
    frame.right = look * glm::vec3(1, 0, 0);
    frame.up = look * glm::vec3(0, 1, 0);
    frame.forward = look * glm::vec3(0, 0, 1);
    // The camera below gets the full field of view while the fit uses this smaller slope, and the
    // difference is the margin. For 22 degrees and a margin of 0.05: tan(11°) = 0.194, times 0.95
    // gives 0.185.
    frame.slope = std::tan(glm::radians(view.fieldOfView) * 0.5f) * (1.0f - std::clamp(view.margin, 0.0f, 0.5f));

    // Used by both rounds, so an item is measured and drawn after the same placement and the same
    // number of frames. The yaw turns the item while the pitch tilts the camera; at least one
    // frame runs even if poseFrames is zero or negative.
    auto spawn = [&](const ThumbnailItem& item) -> eng::GameObject* {
        std::string why;
        eng::GameObject* root = item.spawn ? item.spawn(why) : nullptr;
        if (!root) {
            error = item.name + ": " + (why.empty() ? "nothing to draw" : why);
            return nullptr;
        }
        root->transform().SetPositionAndRotation(glm::vec3(0.0f), eng::EulerToQuat({0.0f, view.yaw, 0.0f}));
        eng::Engine::RunFrames(std::max(view.poseFrames, 1));
        return root;
    };

    // One framing for the whole kind.
    std::vector<glm::vec3> vertices;
    for (const ThumbnailItem& item : items) {
        eng::GameObject* root = spawn(item);
        if (!root)
            return false;
        AddVertices(vertices);
        // Removed before the next spawn, so that AddVertices does not count this item's vertices
        // again.
        eng::DestroyImmediate(root);
    }
    // With no vertices these stay inverted, which does no harm: ReachOf then has nothing to loop
    // over and reports an empty reach.
    float bottom = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::lowest();
    for (const glm::vec3& v : vertices) {
        bottom = std::min(bottom, v.y);
        top = std::max(top, v.y);
    }
    // The cut is a height in the whole kind's range, not in each item's own. With bottom 0, top 2
    // and cropBelow 0.35, vertices under 0.7 stop limiting the camera.
    const Reach reach = ReachOf(vertices, frame, bottom + (top - bottom) * std::clamp(view.cropBelow, 0.0f, 0.9f));
    if (reach.empty) {
        error = "nothing drawable among " + std::to_string(items.size()) + " items";
        return false;
    }
    const glm::vec3 at = PlaceCamera(reach, frame);
    eng::GameObject* cameraObject = eng::GameObject::Create("ThumbnailCamera");
    // PlaceCamera answers in the frame's coordinates, so the position is rebuilt in world space
    // from the three axes.
    cameraObject->transform().SetPositionAndRotation(frame.right * at.x + frame.up * at.y + frame.forward * at.z, look);
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    // A colour clear by the camera would wipe out Draw's background, and Matte could no longer
    // tell the two pictures apart.
    camera->SetClearFlags(eng::CameraClear::DEPTH);
    camera->SetFieldOfView(view.fieldOfView);
    camera->SetAspect(1.0f);
    // Distances in front of the camera. Halving the near one and doubling the far one leaves slack
    // around the geometry: 4 and 6 give planes at 2 and 13. The lower limit covers cropped
    // vertices that lie very close to the camera or behind it.
    const float nearest = reach.nearZ - at.z, farthest = reach.farZ - at.z;
    camera->SetNearClipPlane(std::max(eng::Camera::MIN_NEAR, nearest * 0.5f));
    camera->SetFarClipPlane(farthest * 2.0f + 1.0f);

    bool ok = true;
    for (const ThumbnailItem& item : items) {
        eng::GameObject* root = spawn(item);
        if (!root) {
            ok = false;
            break;
        }
        eng::CaptureImage black, white;
        std::string why;
        // No engine frame runs between the two draws, so the pose is identical and the background
        // is the only difference, as Matte requires.
        if (!Draw(glm::vec3(0.0f), black, why) || !Draw(glm::vec3(1.0f), white, why)) {
            error = item.name + ": " + why;
            ok = false;
            break;
        }
        out.push_back(Matte(black, white, m_supersample));
        eng::DestroyImmediate(root);
    }
    // Reached after success and failure alike, so the next kind does not start with a second
    // camera in the scene.
    eng::DestroyImmediate(cameraObject);
    return ok;
}

eng::CaptureImage ThumbnailRenderer::Matte(const eng::CaptureImage& overBlack, const eng::CaptureImage& overWhite,
                                           int factor)
{
    eng::CaptureImage out;
    factor = std::max(factor, 1);
    // Pictures that do not match, or are smaller than one block, give a default image rather than
    // an error.
    if (overBlack.channels != 4 || overWhite.channels != 4 || overBlack.width != overWhite.width ||
        overBlack.height != overWhite.height || overBlack.width < factor || overBlack.height < factor)
        return out;
    // Integer division drops leftover columns and rows. RenderKind's pictures are exact multiples,
    // such as 512 / 2 = 256.
    out.width = overBlack.width / factor;
    out.height = overBlack.height / factor;
    out.channels = 4;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4u, 0);
    const float samples = static_cast<float>(factor * factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            float alpha = 0.0f;
            glm::vec3 premultiplied(0.0f);
            for (int sy = 0; sy < factor; ++sy) {
                for (int sx = 0; sx < factor; ++sx) {
                    const size_t i = (static_cast<size_t>(y * factor + sy) * static_cast<size_t>(overBlack.width) +
                                      static_cast<size_t>(x * factor + sx)) * 4u;
                    glm::vec3 b, w;
                    for (int c = 0; c < 3; ++c) {
                        b[c] = overBlack.pixels[i + static_cast<size_t>(c)] / 255.0f;
                        w[c] = overWhite.pixels[i + static_cast<size_t>(c)] / 255.0f;
                    }
                    // Over black a pixel is a F; over white a F + (1 - a).
                    const float a = std::clamp(1.0f - (w.r - b.r + w.g - b.g + w.b - b.b) / 3.0f, 0.0f, 1.0f);
                    // White minus black is 1 - a in each channel, so the average over the three
                    // gives the coverage. Half-covered red is (0.5, 0, 0) over black and (1, 0.5,
                    // 0.5) over white: each difference is 0.5, so a = 0.5.
                    alpha += a;
                    // Both pictures give an estimate of a F, and their mean is used; in that
                    // example red is (0.5 + 1 - 0.5) / 2 = 0.5. The lower bound removes small
                    // negatives from 8-bit rounding.
                    premultiplied += glm::max((b + w - glm::vec3(1.0f - a)) * 0.5f, glm::vec3(0.0f));
                }
            }
            alpha /= samples;
            // Colour is averaged while still multiplied by coverage, so clear samples do not
            // darken edges. One opaque red sample among four gives alpha 0.25 and premultiplied
            // red 0.25, which the division below turns back into full red.
            premultiplied /= samples;
            uint8_t* px = &out.pixels[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4u];
            // Testing the rounded byte also keeps the division below away from zero and from tiny
            // alphas that would only amplify noise.
            const uint8_t a8 = Byte(alpha);
            if (a8 == 0)
                continue; // clear pixels stay (0, 0, 0, 0)
            const glm::vec3 colour = premultiplied / alpha;
            px[0] = Byte(colour.r);
            px[1] = Byte(colour.g);
            px[2] = Byte(colour.b);
            px[3] = a8;
        }
    }
    return out;
}

ThumbnailView ThumbnailRenderer::CharacterView()
{
    ThumbnailView v;
    v.pitch = 6.0f;
    v.yaw = 35.0f;
    v.cropBelow = 0.35f; // from the thighs up: faces and outfits read at list size
    v.fieldOfView = 22.0f;
    v.margin = 0.05f;
    v.poseFrames = 12; // settles into the idle loop and lets the body parts wear the material
    return v;
}

ThumbnailView ThumbnailRenderer::BottleView()
{
    ThumbnailView v;
    v.pitch = 10.0f;
    v.yaw = 24.0f;
    v.fieldOfView = 22.0f;
    v.margin = 0.06f;
    v.poseFrames = 1;
    return v;
}

ThumbnailItem ThumbnailRenderer::CharacterItem(const CharacterSkin& record)
{
    ThumbnailItem item;
    item.name = record.icon;
    // The record is captured by value, so the item does not depend on the table it came from and
    // can be spawned repeatedly.
    item.spawn = [record](std::string& error) -> eng::GameObject* {
        eng::GameObject* root = SpawnTemplate(ModelOf(record), error);
        if (!root)
            return nullptr;
        TqPlayer* player = root->GetComponent<TqPlayer>();
        if (!player) {
            error = std::string("\"") + ModelOf(record) + "\" has no TqPlayer";
            // Every failure after the spawn destroys the model, since the caller gets null and has
            // nothing to clean up with.
            eng::DestroyImmediate(root);
            return nullptr;
        }
        // An empty material name is not an error: the model keeps the material of its template.
        if (!record.m_mat.empty() && player->m_meshRenderer) {
            eng::MaterialPtr mat = eng::MaterialLibrary::Load(record.m_mat, error);
            if (!mat) {
                // The right side is built first, so the loader's own reason survives behind the
                // material's name.
                error = "material \"" + record.m_mat + "\": " + error;
                eng::DestroyImmediate(root);
                return nullptr;
            }
            player->m_meshRenderer->SetSharedMaterial(std::move(mat));
        }
        player->UpdateSkin(record.id);
        return root;
    };
    return item;
}

ThumbnailItem ThumbnailRenderer::BottleItem(const std::string& name, int skinId)
{
    ThumbnailItem item;
    item.name = name;
    item.spawn = [skinId](std::string& error) -> eng::GameObject* {
        eng::GameObject* root = SpawnTemplate(BOTTLE_TEMPLATE, error);
        if (!root)
            return nullptr;
        // The bottle would put the player's stored skin back every frame.
        if (TqBottle* bottle = root->GetComponent<TqBottle>())
            bottle->SetEnabled(false);
        const std::vector<TqBottleSkin*> skins = root->GetComponentsInChildren<TqBottleSkin>(true);
        // Every skin component must have this variant; a single one that is too short fails the
        // whole item.
        for (TqBottleSkin* skin : skins) {
            if (skinId < 0 || skinId >= static_cast<int>(skin->m_skins.size())) {
                error = "bottle skin " + std::to_string(skinId) + " is not among the " +
                        std::to_string(skin->m_skins.size()) + " variants of \"" + skin->gameObject().name() + "\" in " +
                        BOTTLE_TEMPLATE;
                eng::DestroyImmediate(root);
                return nullptr;
            }
            skin->SetSkin(skinId);
        }
        if (skins.empty()) {
            error = std::string(BOTTLE_TEMPLATE) + " has no TqBottleSkin";
            eng::DestroyImmediate(root);
            return nullptr;
        }
        return root;
    };
    return item;
}

bool ThumbnailRenderer::ShippedItems(std::vector<ThumbnailItem>& characters, std::vector<ThumbnailItem>& bottles,
                                     std::string& error)
{
    // The table is read straight from the template and never instantiated. If it cannot be found,
    // both output lists keep their old contents.
    eng::GameObject* table = eng::LoadTemplate(RESOURCES_TABLE);
    const TqResourcesManager* rs = table ? table->GetComponent<TqResourcesManager>() : nullptr;
    if (!rs) {
        error = std::string(RESOURCES_TABLE) + ": no TqResourcesManager (see the log)";
        return false;
    }
    characters.clear();
    bottles.clear();
    for (const CharacterSkin& c : rs->m_characters) {
        // The icon name becomes the PNG's file name in main, so an empty one stops the whole
        // listing.
        if (c.icon.empty()) {
            error = std::string(RESOURCES_TABLE) + ": character " + std::to_string(c.id) + " has no icon name";
            return false;
        }
        characters.push_back(CharacterItem(c));
    }
    for (size_t i = 0; i < rs->m_skinsCondition.size(); ++i) {
        const SkinCondition& s = rs->m_skinsCondition[i];
        if (s.m_icon.empty()) {
            error = std::string(RESOURCES_TABLE) + ": bottle skin " + std::to_string(i) + " has no icon name";
            return false;
        }
        // The position in m_skinsCondition doubles as the variant index passed to SetSkin, so the
        // order of that list matters.
        bottles.push_back(BottleItem(s.m_icon, static_cast<int>(i)));
    }
    return true;
}
