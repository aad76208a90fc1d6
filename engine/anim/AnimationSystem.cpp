/*
 * Keeps one list of handles per player type and, on Animate, walks each list and advances the
 * players that are active and enabled. Since handles are stored instead of pointers, a player
 * destroyed without unregistering resolves to null and falls out on the next walk. Advancing a
 * player can run code that adds or removes others, so a shared flag makes removal leave holes
 * while a walk is running.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace eng {
namespace {
bool g_stepping = false;

void AddHandle(std::vector<Handle>& list, Handle h)
{
    if (std::find(list.begin(), list.end(), h) == list.end())
        list.push_back(h);
}
void RemoveHandle(std::vector<Handle>& list, Handle h)
{
    if (g_stepping) { // a property setter switched a player off mid-step: leave a hole, Step drops it
        std::replace(list.begin(), list.end(), h, Handle{});
        return;
    }
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Steps every live, enabled player; handles of destroyed ones are dropped on the way.
template <class T> void Step(std::vector<Handle>& list)
{
    g_stepping = true;
    size_t keep = 0;
    // Compacts in place: keep never passes i, so slots still to be visited stay intact. The size
    // is read again on each turn, so a player added during the walk is stepped in this same pass.
    for (size_t i = 0; i < list.size(); ++i) {
        auto* player = dynamic_cast<T*>(Object::Resolve(list[i]));
        if (!player)
            continue;
        list[keep++] = list[i];
        if (player->isActiveAndEnabled())
            player->Advance(AnimationSystem::DeltaTime(player->updateMode()));
    }
    list.resize(keep);
    g_stepping = false;
}
} // namespace

AnimationSystem& AnimationSystem::Get()
{
    static AnimationSystem* system = [] {
        static AnimationSystem instance;
        Engine::AddSystem(&instance);
        return &instance;
    }();
    return *system;
}

void AnimationSystem::Add(Animator& animator) { AddHandle(m_animators, animator.GetHandle()); }
void AnimationSystem::Remove(Animator& animator) { RemoveHandle(m_animators, animator.GetHandle()); }
void AnimationSystem::Add(Animation& animation) { AddHandle(m_animations, animation.GetHandle()); }
void AnimationSystem::Remove(Animation& animation) { RemoveHandle(m_animations, animation.GetHandle()); }

float AnimationSystem::DeltaTime(AnimationUpdateMode mode)
{
    return mode == AnimationUpdateMode::UnscaledTime ? std::min(Time::unscaledDeltaTime, Time::MAX_DELTA) : Time::deltaTime;
}

void AnimationSystem::Animate()
{
    Step<Animator>(m_animators);
    Step<Animation>(m_animations);
}

} // namespace eng
