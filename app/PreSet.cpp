#include "app/PreSet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace Pz {

void PreSet::SetUpS(eng::GameObject* obj)
{
    const std::vector<PreSet*> all =
        obj ? obj->GetComponentsInChildren<PreSet>(true) : eng::FindObjectsOfType<PreSet>(true);
    // Each through a Ref: a set-up may destroy other objects of the tree.
    std::vector<eng::Ref<PreSet>> refs(all.begin(), all.end());
    for (const auto& ref : refs)
        if (PreSet* p = ref.Get())
            p->SetUp(true);
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PreSet)
