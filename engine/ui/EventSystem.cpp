#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/EventCamera.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace eng {

ENG_REGISTER_COMPONENT(EventSystem)

namespace {
std::vector<EventSystem*>& Systems()
{
    // Allocated once and not freed, so the list stays valid for systems that are disabled during
    // static destruction.
    static auto* systems = new std::vector<EventSystem*>();
    return *systems;
}

constexpr float DOUBLE_CLICK_SECONDS = 0.3f;

// The larger value gives -1 and so sorts first: Higher(5, 2) is -1.
template <class T> int Higher(T l, T r) { return l == r ? 0 : (l > r ? -1 : 1); }

GameObject* SelectableObjectFrom(GameObject* go)
{
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (const auto* s = t->gameObject().GetComponent<Selectable>(); s && s->isActiveAndEnabled())
            return &t->gameObject();
    return nullptr;
}

// Climbs from a and returns the first object that b's transform reports being a child of, or null
// when the two share no ancestor or either is null.
GameObject* CommonRoot(GameObject* a, GameObject* b)
{
    if (!a || !b)
        return nullptr;
    for (Transform* t = &a->transform(); t; t = t->parent())
        if (b->transform().IsChildOf(t))
            return &t->gameObject();
    return nullptr;
}
} // namespace

EventSystem* EventSystem::current()
{
    const auto& s = Systems();
    return s.empty() ? nullptr : s.front();
}

void EventSystem::Reflect(Fields& f)
{
    f.Field("pixelDragThreshold", m_pixelDragThreshold);
    if (m_pixelDragThreshold < 0)
        m_pixelDragThreshold = 0;
}

void EventSystem::OnEnable()
{
    auto& s = Systems();
    // The search keeps a system from being listed twice; the front entry is the current one, so
    // the order of enabling matters.
    if (std::find(s.begin(), s.end(), this) == s.end())
        s.push_back(this);
}

void EventSystem::OnDisable()
{
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    ResetPointer();
    m_pendingCount = 0;
}

void EventSystem::ResetPointer()
{
    m_pointer = PointerEventData{};
    m_results.clear();
    m_held = false;
    m_seenPointer = false;
    m_pressBeganOverUI = false;
    // m_readFrame stays: switched off and on within a frame, the frame's input is not
    // read (and clicked) twice.
}

void EventSystem::Update()
{
    if (current() == this)
        Process();
}

void EventSystem::Process()
{
    // Reading does nothing if a query already did it this frame; the events queued then are sent
    // here.
    ReadInput();
    Dispatch();
}

bool EventSystem::IsPointerOverGameObject()
{
    ReadInput();
    return static_cast<bool>(m_pointer.pointerEnter);
}

bool EventSystem::PressBeganOverGameObject()
{
    ReadInput();
    return m_pressBeganOverUI;
}

GameObject* EventSystem::currentSelectedGameObject()
{
    ReadInput();
    return m_selected.Get();
}

void EventSystem::SetSelectedGameObject(GameObject* go) { m_selected = go; }

const PointerEventData& EventSystem::pointerEventData()
{
    ReadInput();
    return m_pointer;
}

int EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    const BaseRaycaster* lm = lhs.module.Get();
    const BaseRaycaster* rm = rhs.module.Get();
    // Module priorities are compared only between two different modules; hits of one module go
    // straight to the tests on the hits themselves.
    if (lm && rm && lm != rm) {
        const EventCamera* lc = lm->eventCamera();
        const EventCamera* rc = rm->eventCamera();
        if (lc && rc && lc->depth() != rc->depth())
            return Higher(lc->depth(), rc->depth());
        if (lm->sortOrderPriority() != rm->sortOrderPriority())
            return Higher(lm->sortOrderPriority(), rm->sortOrderPriority());
        if (lm->renderOrderPriority() != rm->renderOrderPriority())
            return Higher(lm->renderOrderPriority(), rm->renderOrderPriority());
    }
    if (lhs.sortingLayer != rhs.sortingLayer)
        return Higher(lhs.sortingLayer, rhs.sortingLayer);
    if (lhs.sortingOrder != rhs.sortingOrder)
        return Higher(lhs.sortingOrder, rhs.sortingOrder);
    // Depths count only under the same root raycaster; for other pairs distance and then index
    // decide.
    if (lhs.depth != rhs.depth && lm && rm && lm->rootRaycaster() == rm->rootRaycaster())
        return Higher(lhs.depth, rhs.depth);
    if (lhs.distance != rhs.distance)
        return lhs.distance < rhs.distance ? -1 : 1;
    return lhs.index == rhs.index ? 0 : (lhs.index < rhs.index ? -1 : 1);
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& raycastResults)
{
    raycastResults.clear();
    // A module may add or remove modules while it casts: walk a copy.
    std::vector<BaseRaycaster*> modules;
    modules.swap(m_modules);
    const std::vector<BaseRaycaster*>& all = BaseRaycaster::GetRaycasters();
    modules.assign(all.begin(), all.end());
    for (BaseRaycaster* module : modules)
        if (module->IsActive())
            module->Raycast(eventData, raycastResults);
    modules.swap(m_modules);
    // A stable insertion sort: hits are few, and std::stable_sort takes a buffer from
    // the heap every time.
    for (size_t i = 1; i < raycastResults.size(); ++i)
        for (size_t j = i; j > 0 && RaycastComparer(raycastResults[j], raycastResults[j - 1]) < 0; --j)
            std::swap(raycastResults[j], raycastResults[j - 1]);
}

// ---- reading the frame's input ----

void EventSystem::ReadInput()
{
    if (m_readFrame == Time::frameCount)
        return;
    // Stamped before the work starts, so a query made from inside a raycast returns at once
    // instead of reading the input again.
    m_readFrame = Time::frameCount;
    // Cleared at each new read, so it holds only for the frame in which the press arrived.
    m_pressBeganOverUI = false;
    const std::vector<PointerEvent>& events = Input::FramePointerEvents();
    for (const PointerEvent& e : events) {
        // Moving first makes the press or release act on what lies under that event's own
        // position. On a release m_held is still true here, so the last stretch of movement can
        // still drag.
        MoveTo(e.position);
        if (e.phase == PointerPhase::Down && !m_held) {
            Press();
            m_held = true;
        } else if (e.phase == PointerPhase::Up && m_held) {
            Release();
            m_held = false;
        }
    }
    if (events.empty() && m_seenPointer) {
        // The pointer stood still, but the interface under it may have changed.
        MoveTo(m_pointer.position);
    }
    if (m_held && !Input::GetMouseButton(0)) {
        // The input state was reset under a press: drop the press without a click.
        m_pointer.eligibleForClick = false;
        m_pointer.pointerPress = nullptr;
        m_pointer.rawPointerPress = nullptr;
        m_pointer.pointerDrag = nullptr;
        m_pointer.dragging = false;
        m_held = false;
    }
}

void EventSystem::MoveTo(const glm::vec2& position)
{
    m_seenPointer = true;
    m_pointer.delta = position - m_pointer.position;
    // The position must be stored before the raycast, since the modules read it from the event
    // data.
    m_pointer.position = position;
    RaycastAll(m_pointer, m_results);
    if (m_results.empty())
        m_pointer.pointerCurrentRaycast.Clear();
    else
        m_pointer.pointerCurrentRaycast = m_results.front();
    // Enter and exit are queued before any drag event of the same move.
    HandleEnterExit(m_pointer.pointerCurrentRaycast.gameObject.Get());
    if (m_held)
        ProcessDrag();
}

void EventSystem::Press()
{
    PointerEventData& d = m_pointer;
    d.eligibleForClick = true;
    d.delta = glm::vec2(0.0f);
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    m_pressBeganOverUI = over != nullptr;

    // A press elsewhere than on the selected control clears the selection.
    if (SelectableObjectFrom(over) != m_selected.Get())
        m_selected = nullptr;

    GameObject* downHandler = ExecuteEvents::GetEventHandler<IPointerDownHandler>(over);
    // An object that handles only clicks can still be pressed; without this fallback Release would
    // have no pressed object to match and would send no click.
    GameObject* newPressed = downHandler ? downHandler : ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (downHandler) {
        Queue(EventKind::Down, downHandler);
        // Only a control that itself takes the press becomes selected, and only while it is
        // interactable.
        if (const auto* s = downHandler->GetComponent<Selectable>(); s && s->isActiveAndEnabled() && s->IsInteractable())
            m_selected = downHandler;
    }

    const float now = Time::unscaledTime;
    // Repeated presses count up by the time between presses, not releases. A second press on the
    // same object 0.2 s after the first gives 2; after 0.4 s it starts again at 1.
    if (newPressed && newPressed == d.lastPress.Get())
        d.clickCount = now - d.clickTime < DOUBLE_CLICK_SECONDS ? d.clickCount + 1 : 1;
    else
        d.clickCount = 1;
    d.clickTime = now;
    if (d.pointerPress.Get() != newPressed && d.pointerPress)
        d.lastPress = d.pointerPress;
    d.pointerPress = newPressed;
    d.rawPointerPress = over;

    // Looked up separately from the pressed object, so a button inside a draggable list is pressed
    // while the list is the one to be dragged.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (d.pointerDrag)
        Queue(EventKind::InitializePotentialDrag, d.pointerDrag.Get());
}

void EventSystem::Release()
{
    PointerEventData& d = m_pointer;
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    GameObject* pressed = d.pointerPress.Get();
    if (pressed)
        Queue(EventKind::Up, pressed);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the handler found under the pointer now to be the object that was pressed, and
    // a press that no drag has cancelled.
    if (pressed && pressed == clickHandler && d.eligibleForClick)
        Queue(EventKind::Click, pressed);
    if (d.pointerDrag && d.dragging)
        Queue(EventKind::EndDrag, d.pointerDrag.Get());
    // The state is cleared only after queueing, because each queued event copies it: Up, Click and
    // EndDrag still carry the pressed and dragged objects.
    d.eligibleForClick = false;
    if (pressed)
        d.lastPress = pressed;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.dragging = false;
    d.pointerDrag = nullptr;
}

void EventSystem::ProcessDrag()
{
    PointerEventData& d = m_pointer;
    GameObject* drag = d.pointerDrag.Get();
    if (!drag || !d.IsPointerMoving())
        return;
    if (!d.dragging) {
        const glm::vec2 moved = d.position - d.pressPosition;
        const float threshold = static_cast<float>(m_pixelDragThreshold);
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 <
        // 100 and waits, while (6, 8) gives 100 and starts the drag.
        if (d.useDragThreshold && glm::dot(moved, moved) < threshold * threshold)
            return;
        // Queued before the flag is set, so the BeginDrag event itself carries dragging as false,
        // unlike the Drag events after it.
        Queue(EventKind::BeginDrag, drag);
        d.dragging = true;
    }
    // A drag cancels the press of another object: no click after dragging a list.
    if (GameObject* pressed = d.pointerPress.Get(); pressed != drag) {
        if (pressed) {
            Queue(EventKind::Up, pressed);
            d.lastPress = pressed;
        }
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    Queue(EventKind::Drag, drag);
}

void EventSystem::HandleEnterExit(GameObject* newEnter)
{
    PointerEventData& d = m_pointer;
    GameObject* oldEnter = d.pointerEnter.Get();
    if (!newEnter || !oldEnter) {
        m_hoveredWas.assign(d.hovered.begin(), d.hovered.end());
        d.hovered.clear();
        for (const Ref<GameObject>& h : m_hoveredWas)
            if (GameObject* go = h.Get())
                Queue(EventKind::Exit, go);
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (oldEnter == newEnter)
        return;
    GameObject* root = CommonRoot(oldEnter, newEnter);
    if (oldEnter) {
        for (Transform* t = &oldEnter->transform(); t; t = t->parent()) {
            if (root && &root->transform() == t)
                break;
            Queue(EventKind::Exit, &t->gameObject());
            auto& h = d.hovered;
            h.erase(std::remove_if(h.begin(), h.end(), [t](const Ref<GameObject>& r) { return r.Get() == &t->gameObject(); }),
                    h.end());
        }
    }
    d.pointerEnter = newEnter;
    for (Transform* t = &newEnter->transform(); t && &t->gameObject() != root; t = t->parent()) {
        Queue(EventKind::Enter, &t->gameObject());
        d.hovered.emplace_back(&t->gameObject());
    }
}

void EventSystem::Queue(EventKind kind, GameObject* target)
{
    if (!target)
        return;
    bool handles = false;
    switch (kind) {
    case EventKind::Enter: handles = ExecuteEvents::CanHandle<IPointerEnterHandler>(*target); break;
    case EventKind::Exit: handles = ExecuteEvents::CanHandle<IPointerExitHandler>(*target); break;
    default: handles = true; break;
    }
    if (!handles)
        return;
    if (m_pendingCount == m_pending.size()) {
        m_pending.push_back({kind, Ref<GameObject>(target), m_pointer});
    } else {
        Pending& p = m_pending[m_pendingCount];
        p.kind = kind;
        p.target = target;
        p.data = m_pointer; // assignment keeps the entry's list buffers
    }
    ++m_pendingCount;
}

// ---- sending ----

void EventSystem::Dispatch()
{
    if (m_pendingCount == 0 || m_dispatching)
        return;
    m_dispatching = true;
    const size_t count = m_pendingCount;
    m_pendingCount = 0;
    m_pending.swap(m_sending); // handlers queue into the other buffer
    for (size_t i = 0; i < count; ++i) {
        Pending& p = m_sending[i];
        GameObject* go = p.target.Get();
        if (!go)
            continue;
        PointerEventData& e = p.data;
        switch (p.kind) {
        case EventKind::Enter: ExecuteEvents::Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); }); break;
        case EventKind::Exit: ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(e); }); break;
        case EventKind::Down: ExecuteEvents::Execute<IPointerDownHandler>(go, [&](IPointerDownHandler& h) { h.OnPointerDown(e); }); break;
        case EventKind::Up: ExecuteEvents::Execute<IPointerUpHandler>(go, [&](IPointerUpHandler& h) { h.OnPointerUp(e); }); break;
        case EventKind::Click: ExecuteEvents::Execute<IPointerClickHandler>(go, [&](IPointerClickHandler& h) { h.OnPointerClick(e); }); break;
        case EventKind::InitializePotentialDrag:
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(go, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
            break;
        case EventKind::BeginDrag: ExecuteEvents::Execute<IBeginDragHandler>(go, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); }); break;
        case EventKind::Drag: ExecuteEvents::Execute<IDragHandler>(go, [&](IDragHandler& h) { h.OnDrag(e); }); break;
        case EventKind::EndDrag: ExecuteEvents::Execute<IEndDragHandler>(go, [&](IEndDragHandler& h) { h.OnEndDrag(e); }); break;
        }
    }
    m_dispatching = false;
}

} // namespace eng
