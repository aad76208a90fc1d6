/*
 * Supplies the default pose, screen area and viewport conversion of an event camera, and finds the
 * camera of an object or of the scene. Lookups go through Of, where one process-wide resolver, if
 * set, replaces the component search.
 */
#include "engine/ui/EventCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"

namespace eng {
namespace {
EventCamera::Resolver& ResolverSlot()
{
    static EventCamera::Resolver resolver;
    return resolver;
}
} // namespace

Rect EventCamera::pixelRect() const
{
    return {0.0f, 0.0f, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

glm::vec3 EventCamera::cameraPosition() const
{
    // EventCamera does not derive from Component, so this casts across to the other base of the
    // implementing object; a camera that is no component sits at the origin.
    const auto* c = dynamic_cast<const Component*>(this);
    return c ? c->transform().position() : glm::vec3(0.0f);
}

glm::quat EventCamera::cameraRotation() const
{
    const auto* c = dynamic_cast<const Component*>(this);
    return c ? c->transform().rotation() : glm::quat(1, 0, 0, 0);
}

glm::vec3 EventCamera::ScreenToViewportPoint(const glm::vec3& screen) const
{
    const Rect r = pixelRect();
    const float w = r.width != 0.0f ? r.width : 1.0f;
    const float h = r.height != 0.0f ? r.height : 1.0f;
    return {(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z};
}

void EventCamera::SetResolver(Resolver resolver) { ResolverSlot() = std::move(resolver); }

EventCamera* EventCamera::Of(GameObject& go)
{
    // The resolver's answer is final: if it returns null, the components are not searched.
    if (ResolverSlot())
        return ResolverSlot()(go);
    for (const auto& c : go.components())
        if (auto* cam = dynamic_cast<EventCamera*>(c.get()); cam && c->isActiveAndEnabled())
            return cam;
    return nullptr;
}

EventCamera* EventCamera::main()
{
    EventCamera* found = nullptr;
    ForEachGameObject([&](GameObject& go) {
        // A tagged object without a camera leaves found null, so the search goes on to the next
        // one.
        if (!found && go.CompareTag("MainCamera"))
            found = Of(go);
    }, false);
    return found;
}

} // namespace eng
