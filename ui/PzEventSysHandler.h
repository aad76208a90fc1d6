#pragma once
// PzEventSysHandler: questions about the event system's selected object, so that game
// code can tell a tap on a control from a play tap (IsDoNotClickedAnyObject). The
// selected object is set by a press on an interactable control and cleared by a press
// anywhere else.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string_view>
#include <typeinfo>

namespace eng {
class EventSystem;
class GameObject;
} // namespace eng

namespace Pz {

class PzEventSysHandler : public eng::Behaviour {
public:
    static inline eng::Ref<PzEventSysHandler> I;

    eng::Ref<eng::EventSystem> m_eventSys;

    void Awake() override;
    void OnDestroy() override;

    // The selected object, or none without an event system.
    eng::GameObject* GetClickedObj();
    bool IsDoNotClickedAnyObject() { return GetClickedObj() == nullptr; }
    bool IsClickedOn(const eng::GameObject* obj);
    // The selected object carries a component of exactly this class.
    bool IsClickedOnObjectType(const std::type_info& type);
    bool IsClickedOnObjectName(std::string_view name);

private:
    eng::EventSystem* EventSys();
};

} // namespace Pz
