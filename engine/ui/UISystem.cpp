/*
 * Runs the same canvas update from both frame hooks; Install and Uninstall hand Engine the address
 * of the one instance.
 */
#include "engine/ui/UISystem.h"

#include "engine/ui/Canvas.h"

namespace eng {

UISystem& UISystem::Get()
{
    static UISystem* system = new UISystem(); // outlives the engine's system list
    return *system;
}

void UISystem::Install() { Engine::AddSystem(&Get()); }
void UISystem::Uninstall() { Engine::RemoveSystem(&Get()); }

void UISystem::BeginFrame() { Canvas::ForceUpdateCanvases(); }
void UISystem::Render() { Canvas::ForceUpdateCanvases(); }

} // namespace eng
