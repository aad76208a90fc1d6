/*
 * Keeps a map from template name to child pool and forwards Get and Return through it. SetUp
 * rebuilds that map from the direct children, while CreatePools first replaces the children from
 * m_prefabs and then runs SetUp itself. Children added or renamed templates are not seen until
 * SetUp runs again.
 */
#include "app/PzCategoryPool.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace Pz {

void PzCategoryPool::Reflect(eng::Fields& f)
{
    f.Field("m_prefabs", m_prefabs);
    f.Field("m_poolSettings", m_poolSettings);
}

void PzCategoryPool::SetUp(bool /*editor*/)
{
    m_pools.clear();
    for (eng::Transform* child : transform().children()) {
        PzObjectPool* pool = child->gameObject().GetComponent<PzObjectPool>();
        if (!pool || child->gameObject().IsDestroying())
            continue;
        if (!pool->m_prefab) {
            eng::Log::Error("PzCategoryPool '" + gameObject().Path() + "': pool '" + child->gameObject().name() +
                            "' has no template");
            continue;
        }
        const std::string& name = pool->m_prefab->name();
        // emplace leaves an existing key untouched, so with two pools for one name the earlier
        // child stays registered.
        if (!m_pools.emplace(name, pool).second)
            eng::Log::Error("PzCategoryPool '" + gameObject().Path() + "': two pools for category '" + name +
                            "'; the first one is used");
    }
}

void PzCategoryPool::CreatePools()
{
    // The children are copied out first because DestroyImmediate changes the list that is being
    // walked.
    std::vector<eng::GameObject*> children;
    for (eng::Transform* child : transform().children())
        children.push_back(&child->gameObject());
    for (eng::GameObject* child : children)
        eng::DestroyImmediate(child);
    for (const auto& prefab : m_prefabs) {
        if (!prefab) {
            eng::Log::Error("PzCategoryPool '" + gameObject().Path() + "': an empty template slot");
            continue;
        }
        PzObjectPool* pool = PzObjectPool::CreatePool(prefab.Get(), m_poolSettings.m_count, &transform(), false);
        // CreatePool receives only the count, so the remaining settings are written to the pool
        // after it exists.
        pool->m_step = m_poolSettings.m_step;
        pool->m_visual = m_poolSettings.m_visual;
        pool->m_autoReturn = m_poolSettings.m_autoReturn;
    }
    // Usable at once, without waiting for the next load's set-up.
    SetUp(false);
}

PzObjectPool* PzCategoryPool::Find(const std::string& category, const char* operation)
{
    const auto it = m_pools.find(category);
    // The map holds Refs, which do not keep a pool alive: one destroyed since the last SetUp is
    // reported like an unknown category.
    if (it != m_pools.end() && it->second)
        return it->second.Get();
    eng::Log::Error("PzCategoryPool '" + gameObject().Path() + "': " + operation + " of unknown category '" + category +
                    "'");
    return nullptr;
}

eng::GameObject* PzCategoryPool::Get(const std::string& category)
{
    PzObjectPool* pool = Find(category, "Get");
    return pool ? pool->Get() : nullptr;
}

void PzCategoryPool::Return(const std::string& category, eng::GameObject* o)
{
    if (PzObjectPool* pool = Find(category, "Return"))
        pool->Return(o);
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzCategoryPool)
