#pragma once
// PzObjectPool: spare copies of one object template, kept as hidden children of the
// pool's own object so that play reuses them instead of creating and destroying.
// Auto-return mode: every copy stays listed; a hidden copy is free, a shown one in use.
// Take-out mode: the list holds the free copies; Get takes one out, Return puts it back.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace Pz {

class PzObjectPool : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> m_prefab; // the template
    int m_count = 0;                    // capacity
    int m_step = 5;                     // copies added when the pool runs dry
    bool m_autoReturn = true;
    bool m_visual = false; // auto-return and all in use: hand out the first copy again
    std::vector<eng::Ref<eng::GameObject>> m_list;

    // A copy to use, handed out hidden (the caller shows it); none when the pool cannot
    // make one (no template, or an empty take-out pool that may not grow; logged).
    eng::GameObject* Get();
    // Take-out mode: back into the pool, or destroyed when the pool is full.
    void Return(eng::GameObject* obj);
    // Adds count hidden copies; with bAdd the capacity grows by count.
    void CreateMore(int count, bool bAdd);
    // Capacity = count; drops copies from the front (all of them with clear), then fills
    // up to count again.
    void ResetPool(int count, bool clear);
    void DisableAll();
    void SetUpPool(eng::GameObject* prefab, int count);
    // Rebuilds the children to match the capacity; editor: from scratch, at once.
    void SetUpPool(bool editor);
    // The editor command: SetUpPool(true).
    void CreatePool();

    // A new object "<template>Pool" with a pool of count copies, under par when given.
    static PzObjectPool* CreatePool(eng::GameObject* prefab, int count, eng::Transform* par, bool editor);

    void Reflect(eng::Fields& f) override;
    void Awake() override;

private:
    eng::GameObject* NewCopy();
    // Children that are not on their way out, in child order.
    std::vector<eng::GameObject*> LiveChildren() const;
    void FillListFromChildren();
    void DropDeadEntries();
    static void Discard(eng::GameObject& obj, bool immediate);
};

} // namespace Pz
