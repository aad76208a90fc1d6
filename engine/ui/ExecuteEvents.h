#pragma once
// Finding and calling event handlers on objects. A component handles an event when it
// implements the handler interface and is active and enabled.
#include "engine/core/GameObject.h"

#include <vector>

namespace eng {

struct ExecuteEvents {
    template <class I> static bool CanHandle(const GameObject& go)
    {
        for (const auto& c : go.components())
            if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled())
                return true;
        return false;
    }

    // The object itself or its nearest ancestor that handles I; nullptr when none does.
    template <class I> static GameObject* GetEventHandler(GameObject* go)
    {
        for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
            if (CanHandle<I>(t->gameObject()))
                return &t->gameObject();
        return nullptr;
    }

    // Calls fn(handler) on every component of go that handles I. Handlers may change the
    // object's components or destroy it: the list is taken first and each handler is
    // looked up again before its call. The list lives on the stack up to a handful of
    // handlers (a tap allocates nothing), on the heap beyond.
    template <class I, class F> static bool Execute(GameObject* go, F&& fn)
    {
        if (!go)
            return false;
        constexpr size_t INLINE = 8;
        Ref<Component> inlineList[INLINE];
        std::vector<Ref<Component>> more;
        size_t count = 0;
        for (const auto& c : go->components())
            if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) {
                if (count < INLINE)
                    inlineList[count] = c.get();
                else
                    more.emplace_back(c.get());
                ++count;
            }
        for (size_t i = 0; i < count; ++i) {
            Component* c = (i < INLINE ? inlineList[i] : more[i - INLINE]).Get();
            if (!c || !c->isActiveAndEnabled())
                continue;
            fn(*dynamic_cast<I*>(c));
        }
        return count > 0;
    }

    // Execute on the nearest handler from go up; returns that object.
    template <class I, class F> static GameObject* ExecuteHierarchy(GameObject* go, F&& fn)
    {
        GameObject* target = GetEventHandler<I>(go);
        Execute<I>(target, fn);
        return target;
    }
};

} // namespace eng
