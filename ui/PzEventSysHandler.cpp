/*
 * Answers questions about the event system's current selection. The IsClicked queries all go
 * through GetClickedObj, which gets the event system from EventSys and reads the selection afresh,
 * so no answer is kept between calls. Without an event system or a selection they return false.
 */
#include "ui/PzEventSysHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/EventSystem.h"

ENG_REGISTER_COMPONENT(Pz::PzEventSysHandler)

namespace Pz {

void PzEventSysHandler::Awake()
{
    I = this;
    m_eventSys = GetComponent<eng::EventSystem>();
    if (!m_eventSys)
        m_eventSys = eng::FindObjectOfType<eng::EventSystem>();
}

void PzEventSysHandler::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
}

eng::EventSystem* PzEventSysHandler::EventSys()
{
    // The event system may come with a later scene than this handler.
    if (!m_eventSys)
        m_eventSys = eng::EventSystem::current();
    return m_eventSys.Get();
}

eng::GameObject* PzEventSysHandler::GetClickedObj()
{
    eng::EventSystem* es = EventSys();
    return es ? es->currentSelectedGameObject() : nullptr;
}

bool PzEventSysHandler::IsClickedOn(const eng::GameObject* obj)
{
    const eng::GameObject* selected = GetClickedObj();
    // Testing selected first keeps a null obj from matching an empty selection.
    return selected && selected == obj;
}

bool PzEventSysHandler::IsClickedOnObjectType(const std::type_info& type)
{
    const eng::GameObject* selected = GetClickedObj();
    if (!selected)
        return false;
    for (const auto& c : selected->components())
        if (c && typeid(*c) == type)
            return true;
    return false;
}

bool PzEventSysHandler::IsClickedOnObjectName(std::string_view name)
{
    const eng::GameObject* selected = GetClickedObj();
    return selected && selected->name() == name;
}

} // namespace Pz
