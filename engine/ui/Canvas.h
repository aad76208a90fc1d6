#pragma once
// Canvas: the root of a tree of interface elements, and how that tree reaches the
// screen. A root canvas sets its own RectTransform from the screen: on an overlay canvas
// the rectangle is the screen in canvas units (screen pixels / scaleFactor) and world
// positions below it are screen pixels from the bottom-left. A nested canvas takes the
// render mode, camera and scale of its root; with overrideSorting it is sorted on its
// own, otherwise it is drawn in place as part of its parent canvas.
//
// The toolkit assigns renderOrder (the order in which canvases are drawn: camera and
// world canvases first, then overlay canvases by sortingOrder, ties in hierarchy order)
// and the depth of every graphic (see GraphicRegistry).
#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

#include <vector>

namespace eng {

class EventCamera;
class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Behaviour {
public:
    static constexpr int MIN_SORTING_ORDER = -32768;
    static constexpr int MAX_SORTING_ORDER = 32767;

    void Reflect(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Of the root canvas for nested canvases.
    RenderMode renderMode() const;
    void SetRenderMode(RenderMode mode);
    // The camera of a ScreenSpaceCamera or WorldSpace canvas (nullptr: none). A
    // ScreenSpaceCamera canvas without a camera behaves as an overlay.
    EventCamera* worldCamera() const;
    void SetWorldCamera(EventCamera* camera); // the camera must be a component (or nullptr)
    void SetWorldCameraObject(GameObject* cameraObject);
    float planeDistance() const { return m_planeDistance; }
    void SetPlaneDistance(float d);

    // Clamped to [-32768, 32767]. A nested canvas without overrideSorting reports the
    // order of the canvas it is drawn with; its own value applies once it overrides.
    int sortingOrder() const;
    void SetSortingOrder(int order);
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool on);

    // Screen pixels per canvas unit: from an enabled CanvasScaler on a root screen-space
    // canvas, else the value set here; nested canvases use their root's.
    float scaleFactor() const;
    void SetScaleFactor(float s);
    float referencePixelsPerUnit() const;

    bool isRootCanvas() const;
    // The canvas nearest the scene root among this one and its ancestors.
    Canvas* rootCanvas() const;
    // This canvas when it is sorted on its own (root or overrideSorting), else the
    // canvas it is drawn with.
    Canvas* sortingCanvas() const;
    int renderOrder() const;
    // The screen area it covers, in pixels.
    Rect pixelRect() const;
    RectTransform* rectTransform() const;

    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();
    // The nearest enabled canvas on the transform's object or its ancestors.
    static Canvas* Find(const Transform& t);
    // Lays out every canvas tree (screen size, scale, anchors) and assigns draw order now.
    // The trees are walked only when the hierarchy changed or a rectangle was moved
    // through the Transform interface since the last walk; otherwise only the roots.
    static void ForceUpdateCanvases();

private:
    friend class RectTransform;
    friend class GraphicRegistry;
    friend class CanvasScaler;
    void DriveRoot(RectTransform& rt);
    void Redrive(); // after a setting that moves or sizes the root changed
    Canvas* parentCanvas() const;

    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<GameObject> m_worldCamera;
    float m_planeDistance = 100.0f;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    float m_scaleFactor = 1.0f;
    float m_referencePixelsPerUnit = 100.0f;

    // Set by GraphicRegistry's draw-order pass.
    int m_renderOrder = 0;
    Canvas* m_sortingCanvas = nullptr;
    std::vector<Graphic*> m_graphics;

    // What the last DriveRoot saw, so that unchanged frames cost a comparison.
    struct DriveKey {
        int width = -1, height = -1, frame = -1;
        uint32_t transformVersion = 0;
        bool operator==(const DriveKey&) const = default;
    };
    DriveKey m_driveKey;
};

} // namespace eng
