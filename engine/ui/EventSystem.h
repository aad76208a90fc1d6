#pragma once
// EventSystem: routes the primary pointer to interface objects. Each frame it reads the
// pointer events the frame applied (eng::Input: platform input, tests and the bot all
// arrive there), raycasts through every enabled raycaster module at each event's
// position, and sends enter/exit, press, release, click (press and release on the same
// handler object) and drag events to the nearest handling object from the hit up.
//
// When it runs: the frame's input is read once per frame, at the first of (a) this
// component's Update and (b) any query below (IsPointerOverGameObject,
// currentSelectedGameObject, ...). So every component, whatever its place in the
// update order, sees the same answers for this frame's input. Handlers are always
// called from this component's Update, never from inside another component's query.
// Only the current (first enabled) EventSystem does anything.
#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

#include <vector>

namespace eng {

class EventSystem final : public Behaviour {
public:
    static EventSystem* current();

    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Distance in pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold() const { return m_pixelDragThreshold; }
    void SetPixelDragThreshold(int px) { m_pixelDragThreshold = px > 0 ? px : 0; }

    // Whether the pointer is over any interface object (any raycast hit) now.
    bool IsPointerOverGameObject();
    // Whether a press began this frame and landed on an interface object.
    bool PressBeganOverGameObject();
    // The selected object: set by a press on an interactable control, cleared by a press
    // anywhere else.
    GameObject* currentSelectedGameObject();
    void SetSelectedGameObject(GameObject* go);
    // The pointer's state after this frame's input.
    const PointerEventData& pointerEventData();

    // All hits of all enabled modules at eventData.position, best first.
    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& raycastResults);
    // Negative when lhs comes first: cameras of greater depth first, then the modules'
    // sortOrderPriority and renderOrderPriority (higher first), then the hits' sorting
    // layer and order (higher first), then depth (higher first, for modules with the
    // same root raycaster), then distance (nearer first), then list index.
    static int RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);

    // Reads this frame's input (if not done yet) and sends the pending events.
    void Process();

private:
    enum class EventKind { Enter, Exit, Down, Up, Click, InitializePotentialDrag, BeginDrag, Drag, EndDrag };
    struct Pending {
        EventKind kind;
        Ref<GameObject> target;
        PointerEventData data;
    };

    void ReadInput();
    void Dispatch();
    void MoveTo(const glm::vec2& position);
    void Press();
    void Release();
    void ProcessDrag();
    void HandleEnterExit(GameObject* newEnter);
    void Queue(EventKind kind, GameObject* target);
    void ResetPointer();

    int m_pixelDragThreshold = 10;

    PointerEventData m_pointer;
    std::vector<RaycastResult> m_results;
    // Events wait in m_pending (its first m_pendingCount entries); Dispatch swaps it with
    // m_sending so that handlers may queue more. Entries are reused, not freed: a frame's
    // taps allocate nothing once the buffers have grown.
    std::vector<Pending> m_pending;
    size_t m_pendingCount = 0;
    std::vector<Pending> m_sending;
    bool m_dispatching = false;
    std::vector<BaseRaycaster*> m_modules;     // RaycastAll's copy of the module list
    std::vector<Ref<GameObject>> m_hoveredWas; // HandleEnterExit's copy of the hovered list
    Ref<GameObject> m_selected;
    int m_readFrame = -1;
    bool m_held = false;
    bool m_seenPointer = false; // no hover before the pointer has ever been seen
    bool m_pressBeganOverUI = false;
};

} // namespace eng
