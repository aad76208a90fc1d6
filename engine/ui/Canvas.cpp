#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventCamera.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <algorithm>

namespace eng {

ENG_REGISTER_COMPONENT(Canvas)

namespace {
std::vector<Canvas*>& Canvases()
{
    static auto* canvases = new std::vector<Canvas*>(); // used by hooks that may run during teardown
    return *canvases;
}

// A canvas that is disabled or being destroyed is passed over, so objects below it belong to the
// next one above.
Canvas* EnabledCanvasOn(const GameObject& go)
{
    for (const auto& c : go.components())
        if (typeid(*c) == typeid(Canvas)) { // final: an exact test, cheaper than dynamic_cast on every walk
            auto* canvas = static_cast<Canvas*>(c.get());
            if (canvas->enabled() && !canvas->gameObject().IsDestroying())
                return canvas;
        }
    return nullptr;
}
} // namespace

void Canvas::Reflect(Fields& f)
{
    f.Field("renderMode", m_renderMode);
    f.Field("worldCamera", m_worldCamera);
    f.Field("planeDistance", m_planeDistance);
    f.Field("sortingOrder", m_sortingOrder);
    f.Field("overrideSorting", m_overrideSorting);
    f.Field("scaleFactor", m_scaleFactor);
    f.Field("referencePixelsPerUnit", m_referencePixelsPerUnit);
    // Reading writes the members directly, past the setters' checks, so the ranges are restored
    // here; an unknown mode becomes overlay.
    m_sortingOrder = std::clamp(m_sortingOrder, MIN_SORTING_ORDER, MAX_SORTING_ORDER);
    if (m_renderMode < RenderMode::ScreenSpaceOverlay || m_renderMode > RenderMode::WorldSpace)
        m_renderMode = RenderMode::ScreenSpaceOverlay;
    m_driveKey = {};
    GraphicRegistry::MarkDirty();
}

void Canvas::Awake() { RectTransform::Ensure(gameObject()); }

void Canvas::OnEnable()
{
    auto& list = Canvases();
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
    UISystem::Install();
    m_driveKey = {};
    if (RectTransform* rt = rectTransform()) {
        rt->m_driver = this;
        rt->ForceUpdateRectTransforms();
    }
    GraphicRegistry::MarkDirty();
}

void Canvas::OnDisable()
{
    auto& list = Canvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Lets go only while still the driver, so a canvas that has taken over the RectTransform keeps
    // it.
    if (RectTransform* rt = rectTransform(); rt && rt->m_driver.Get() == this)
        rt->m_driver = nullptr;
    m_graphics.clear();
    GraphicRegistry::MarkDirty();
}

// Repeats the removal done in OnDisable; it changes nothing in the list if that has already run.
void Canvas::OnDestroy()
{
    auto& list = Canvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_graphics.clear();
    GraphicRegistry::MarkDirty();
}

const std::vector<Canvas*>& Canvas::allCanvases() { return Canvases(); }

// Starts at t itself, so an object's own canvas counts; parentCanvas therefore starts one level
// up.
Canvas* Canvas::Find(const Transform& t)
{
    for (const Transform* p = &t; p; p = p->parent())
        if (Canvas* c = EnabledCanvasOn(p->gameObject()))
            return c;
    return nullptr;
}

Canvas* Canvas::parentCanvas() const
{
    const Transform* p = transform().parent();
    return p ? Find(*p) : nullptr;
}

// Only enabled ancestors count: a nested canvas becomes a root once those above it are disabled.
bool Canvas::isRootCanvas() const { return parentCanvas() == nullptr; }

Canvas* Canvas::rootCanvas() const
{
    const Canvas* c = this;
    while (const Canvas* p = c->parentCanvas())
        c = p;
    return const_cast<Canvas*>(c);
}

// Climbs until a canvas overrides sorting or none is left above. With root A at order 5, B inside
// it without an override and C inside B overriding with 9, B sorts as 5 and C as 9.
Canvas* Canvas::sortingCanvas() const
{
    const Canvas* c = this;
    while (!c->m_overrideSorting) {
        const Canvas* p = c->parentCanvas();
        if (!p)
            break;
        c = p;
    }
    return const_cast<Canvas*>(c);
}

RenderMode Canvas::renderMode() const { return rootCanvas()->m_renderMode; }

// The key is cleared even while inactive, so the change is not mistaken for finished work at the
// next layout.
void Canvas::Redrive()
{
    m_driveKey = {};
    if (RectTransform* rt = rectTransform(); rt && isActiveAndEnabled())
        rt->ForceUpdateRectTransforms();
}

void Canvas::SetRenderMode(RenderMode mode)
{
    if (mode < RenderMode::ScreenSpaceOverlay || mode > RenderMode::WorldSpace)
        return;
    m_renderMode = mode;
    GraphicRegistry::MarkDirty();
    Redrive();
}

EventCamera* Canvas::worldCamera() const
{
    GameObject* go = rootCanvas()->m_worldCamera.Get();
    return go ? EventCamera::Of(*go) : nullptr;
}

void Canvas::SetWorldCamera(EventCamera* camera)
{
    if (!camera) {
        SetWorldCameraObject(nullptr);
        return;
    }
    // Casts across from the camera interface to the component that implements it. The canvas keeps
    // the owning object, and worldCamera() looks the camera up from it on each call.
    auto* component = dynamic_cast<Component*>(camera);
    if (!component) {
        Log::Error("Canvas '" + gameObject().Path() + "': a world camera must be a component of a camera object");
        return;
    }
    SetWorldCameraObject(&component->gameObject());
}

void Canvas::SetWorldCameraObject(GameObject* cameraObject)
{
    m_worldCamera = cameraObject;
    GraphicRegistry::MarkDirty();
    Redrive();
}

void Canvas::SetPlaneDistance(float d)
{
    m_planeDistance = d;
    Redrive();
}

int Canvas::sortingOrder() const { return sortingCanvas()->m_sortingOrder; }

// Stored on this canvas, while sortingOrder() reads the sorting canvas: below a parent and without
// an override, the value set here does not show there.
void Canvas::SetSortingOrder(int order)
{
    m_sortingOrder = std::clamp(order, MIN_SORTING_ORDER, MAX_SORTING_ORDER);
    GraphicRegistry::MarkDirty();
}

void Canvas::SetOverrideSorting(bool on)
{
    m_overrideSorting = on;
    GraphicRegistry::MarkDirty();
}

float Canvas::scaleFactor() const
{
    const Canvas* root = rootCanvas();
    // An active scaler on the root wins over m_scaleFactor, except in world space, where the
    // stored factor is used.
    if (root->m_renderMode != RenderMode::WorldSpace)
        if (const auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
            return scaler->ScaleFactorFor(Screen::width, Screen::height);
    return root->m_scaleFactor;
}

void Canvas::SetScaleFactor(float s)
{
    // The negation also rejects NaN, which a plain s <= 0 would let through.
    if (!(s > 0.0f) || s > 1e6f) {
        Log::Error("Canvas '" + gameObject().Path() + "': scale factor must be positive, got " + std::to_string(s));
        return;
    }
    m_scaleFactor = s;
    Redrive();
}

float Canvas::referencePixelsPerUnit() const
{
    const Canvas* root = rootCanvas();
    if (const auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
        return scaler->referencePixelsPerUnit();
    return root->m_referencePixelsPerUnit;
}

int Canvas::renderOrder() const
{
    GraphicRegistry::UpdateIfNeeded();
    return sortingCanvas()->m_renderOrder;
}

// A camera mode without a camera falls back to the whole screen, like overlay.
Rect Canvas::pixelRect() const
{
    if (renderMode() != RenderMode::ScreenSpaceOverlay)
        if (const EventCamera* cam = worldCamera())
            return cam->pixelRect();
    return {0.0f, 0.0f, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Cast(&transform()); }

void Canvas::DriveRoot(RectTransform& rt)
{
    // Settings changes reset the key; a camera, a plain parent or the hierarchy above may
    // change unseen, so the full check runs at least once a frame.
    DriveKey key;
    key.width = Screen::width;
    key.height = Screen::height;
    key.frame = Time::frameCount;
    key.transformVersion = rt.version();
    if (key == m_driveKey)
        return;
    m_driveKey = key;
    // World-space and nested canvases keep their own placement. The key is already stored, so this
    // check is not repeated until the key changes.
    if (!isActiveAndEnabled() || m_renderMode == RenderMode::WorldSpace || !isRootCanvas())
        return;
    const EventCamera* cam = m_renderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;
    float s = scaleFactor();
    if (!(s > 0.0f))
        s = 1.0f;

    const float w = static_cast<float>(Screen::width);
    const float h = static_cast<float>(Screen::height);
    // A 1920 x 1080 screen with s = 2 gives a rect of 960 x 540 units, centred at (960, 540) and
    // scaled by 2, which covers the screen exactly.
    const glm::vec2 size(w / s, h / s);
    glm::vec3 worldPos(w * 0.5f, h * 0.5f, 0.0f);
    glm::quat worldRot(1.0f, 0.0f, 0.0f, 0.0f);
    float worldScale = s;
    if (cam) {
        worldPos = cam->ScreenToWorldPoint({w * 0.5f, h * 0.5f, m_planeDistance});
        const glm::vec3 right = cam->ScreenToWorldPoint({w, h * 0.5f, m_planeDistance});
        worldRot = cam->cameraRotation();
        // Centre to right edge is half the visible width at the plane: 5 world units there and a
        // size.x of 1000 give 2 * 5 / 1000 = 0.01.
        worldScale = 2.0f * glm::length(right - worldPos) / size.x;
    }

    // Cancels the parent's transform so the root lands on the wanted world pose: world scale 2
    // under a parent scaled by 4 needs a local 0.5. A parent axis scaled to zero yields 0 instead
    // of dividing by it.
    Transform* parent = rt.parent();
    const glm::vec3 local = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    const glm::quat localRot = parent ? glm::inverse(parent->rotation()) * worldRot : worldRot;
    const glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
    auto divide = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    const glm::vec3 localScale(divide(worldScale, parentScale.x), divide(worldScale, parentScale.y),
                               divide(worldScale, parentScale.z));

    // With both anchors on one point sizeDelta is the plain size, and the central pivot matches
    // worldPos, the middle of the screen.
    rt.m_anchorMin = glm::vec2(0.0f);
    rt.m_anchorMax = glm::vec2(0.0f);
    rt.m_pivot = glm::vec2(0.5f);
    rt.m_sizeDelta = size;
    // Equal values are not set again, so a canvas already in place causes no transform change.
    if (rt.localRotation() != localRot)
        rt.SetLocalRotation(localRot);
    if (rt.localScale() != localScale)
        rt.SetLocalScale(localScale);
    if (rt.localPosition() != local)
        rt.SetLocalPosition(local);
    // Worked back from the local position, so that the anchored layout describes the same place as
    // the transform just written.
    rt.m_anchoredPosition = glm::vec2(local) - rt.ReferencePoint(rt.ParentRectNow());
    rt.m_appliedLocal = rt.localPosition();
    rt.m_layoutValid = false;
    rt.Apply();
    // Takes the version after the writes above; with the earlier one the next call could mistake
    // them for an outside change and drive again.
    m_driveKey.transformVersion = rt.version();
}

void Canvas::ForceUpdateCanvases()
{
    // Rectangles follow their own fields and their parents' rectangles eagerly. What
    // stays lazy is a move through the Transform interface and a change of the
    // hierarchy: without either since the last walk, only the roots (driven by the
    // screen or a camera) need a look. Buffers are kept: a steady frame allocates nothing.
    struct Stamp {
        uint64_t structure = 0;
        uint64_t writes = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp walked;
    static bool running = false;
    static std::vector<Canvas*> canvases;
    static std::vector<Transform*> stack;
    if (running)
        return; // a canvas woken by the pass is laid out by its own OnEnable
    running = true;
    const Stamp now{World::Get().structureVersion(), Transform::countedPositionWrites()};
    const bool walk = !(now == walked);
    canvases.assign(Canvases().begin(), Canvases().end());
    RectTransform::BeginPass();
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas())
            continue;
        if (!walk) {
            if (RectTransform* rt = c->rectTransform())
                rt->ForceUpdateRectTransforms();
            continue;
        }
        stack.assign(1, &c->transform());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (!t->gameObject().activeInHierarchy())
                continue; // laid out when it becomes active (RectTransform::OnEnable)
            if (RectTransform* rt = RectTransform::Cast(t))
                rt->ForceUpdateRectTransforms();
            const auto& kids = t->children();
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
        }
    }
    RectTransform::EndPass();
    if (walk) // the walk's own writes are laid out already
        walked = {World::Get().structureVersion(), Transform::countedPositionWrites()};
    running = false;
    GraphicRegistry::UpdateIfNeeded();
}

} // namespace eng
