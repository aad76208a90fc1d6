/*
 * Keeps the process-wide list of enabled raycasters as raw, non-owning pointers. OnEnable adds
 * without duplicates, and both OnDisable and the destructor remove, so an entry does not outlive
 * its object.
 */
#include "engine/ui/BaseRaycaster.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace eng {
namespace {
std::vector<BaseRaycaster*>& Modules()
{
    static auto* modules = new std::vector<BaseRaycaster*>(); // modules unregister from destructors at exit
    return *modules;
}
void Remove(BaseRaycaster* r)
{
    auto& m = Modules();
    m.erase(std::remove(m.begin(), m.end(), r), m.end());
}
} // namespace

BaseRaycaster::~BaseRaycaster() { Remove(this); }

void BaseRaycaster::OnEnable()
{
    auto& m = Modules();
    if (std::find(m.begin(), m.end(), this) == m.end())
        m.push_back(this);
}

void BaseRaycaster::OnDisable() { Remove(this); }

const std::vector<BaseRaycaster*>& BaseRaycaster::GetRaycasters() { return Modules(); }

BaseRaycaster* BaseRaycaster::rootRaycaster() const
{
    BaseRaycaster* root = const_cast<BaseRaycaster*>(this);
    // The walk does not stop at the first match, so the highest ancestor wins; without one, this
    // object is its own root.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* r = t->gameObject().GetComponent<BaseRaycaster>())
            root = r;
    return root;
}

} // namespace eng
