/*
 * Hands out copies of a template and makes more when none is free. m_list is the shared state:
 * NewCopy and Return add to it, FillListFromChildren rebuilds it from the object's children, and
 * m_autoReturn decides whether Get leaves a copy listed or takes it off. Get, Return and ResetPool
 * first purge dead entries, because they then use the rest without a null check. Set m_prefab and
 * m_count before the pool is filled, as the filling reads both.
 */
#include "app/PzObjectPool.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <algorithm>

namespace Pz {

void PzObjectPool::Reflect(eng::Fields& f)
{
    // m_list is left out here; Awake rebuilds it from the children instead.
    f.Field("m_prefab", m_prefab);
    f.Field("m_count", m_count);
    f.Field("m_step", m_step);
    f.Field("m_autoReturn", m_autoReturn);
    f.Field("m_visual", m_visual);
}

void PzObjectPool::Awake() { FillListFromChildren(); }

std::vector<eng::GameObject*> PzObjectPool::LiveChildren() const
{
    // Returns a snapshot, since callers discard children while looping over it and Discard changes
    // the child list.
    std::vector<eng::GameObject*> out;
    for (eng::Transform* child : transform().children())
        if (!child->gameObject().IsDestroying())
            out.push_back(&child->gameObject());
    return out;
}

void PzObjectPool::FillListFromChildren()
{
    m_list.clear();
    for (eng::GameObject* child : LiveChildren())
        m_list.emplace_back(child);
}

void PzObjectPool::DropDeadEntries()
{
    // Copies destroyed by someone else are no longer the pool's.
    m_list.erase(std::remove_if(m_list.begin(), m_list.end(),
                                [](const eng::Ref<eng::GameObject>& r) { return !r || r->IsDestroying(); }),
                 m_list.end());
}

void PzObjectPool::Discard(eng::GameObject& obj, bool immediate)
{
    // Detached first, so that the children count what the pool keeps.
    obj.transform().SetParent(nullptr, true);
    if (immediate)
        eng::DestroyImmediate(&obj);
    else
        eng::Destroy(&obj);
}

eng::GameObject* PzObjectPool::NewCopy()
{
    // With no template this logs and returns null, which ends the filling loops of the callers.
    eng::GameObject* prefab = m_prefab.Get();
    if (!prefab) {
        eng::Log::Error("PzObjectPool '" + gameObject().Path() + "': no template to copy");
        return nullptr;
    }
    eng::GameObject* copy = eng::Instantiate(*prefab, &transform());
    if (!copy)
        return nullptr;
    // The number is the list size plus one: with two copies listed the next ends in "-3". In
    // take-out mode the list also shrinks, so a number can come up again.
    copy->SetName(prefab->name() + "-" + std::to_string(m_list.size() + 1));
    // Hidden at once, because auto-return mode takes an active copy for one in use.
    copy->SetActive(false);
    m_list.emplace_back(copy);
    return copy;
}

void PzObjectPool::CreateMore(int count, bool bAdd)
{
    if (count <= 0)
        return;
    // Stops at the first failed copy and counts only those made, so m_count never grows by copies
    // that don't exist.
    int made = 0;
    while (made < count && NewCopy())
        ++made;
    if (bAdd)
        m_count += made;
}

eng::GameObject* PzObjectPool::Get()
{
    DropDeadEntries();
    // The copy comes back still hidden and still listed, so the caller must show it before the
    // next Get, or that call returns the same one.
    if (m_autoReturn) {
        const auto firstFree = [this]() -> eng::GameObject* {
            for (const auto& r : m_list)
                if (!r->activeSelf())
                    return r.Get();
            return nullptr;
        };
        if (eng::GameObject* free = firstFree())
            return free;
        // The front copy is not moved to the back, so repeated calls give the same one until
        // another is hidden.
        if (m_visual && !m_list.empty())
            return m_list.front().Get();
        // Grows by at least one here, even with a step of 0 or less; take-out mode below refuses
        // to grow in that case.
        CreateMore(std::max(1, m_step), true);
        return firstFree(); // none only without a template (logged)
    }
    if (m_list.empty()) {
        if (m_step <= 0) {
            eng::Log::Error("PzObjectPool '" + gameObject().Path() + "': empty and not allowed to grow (step " +
                            std::to_string(m_step) + ")");
            return nullptr;
        }
        CreateMore(m_step, true);
        if (m_list.empty())
            return nullptr;
    }
    eng::GameObject* obj = m_list.front().Get();
    m_list.erase(m_list.begin());
    return obj;
}

void PzObjectPool::Return(eng::GameObject* obj)
{
    if (!obj || m_autoReturn)
        return;
    DropDeadEntries();
    // A second entry for the same object would let Get give it to two users.
    if (std::any_of(m_list.begin(), m_list.end(), [obj](const auto& r) { return r.Get() == obj; })) {
        eng::Log::Warning("PzObjectPool '" + gameObject().Path() + "': '" + obj->name() + "' returned twice");
        return;
    }
    // Capacity is compared with the free copies listed, not those still out. With m_count 5 and 4
    // listed the object is kept; with 5 listed it is destroyed.
    if (static_cast<int>(m_list.size()) >= m_count) {
        Discard(*obj, false);
        return;
    }
    obj->transform().SetParent(&transform(), false);
    obj->SetActive(false);
    m_list.emplace_back(obj);
}

void PzObjectPool::ResetPool(int count, bool clear)
{
    m_count = count;
    DropDeadEntries();
    // With count 3 and 5 listed, two go from the front and CreateMore gets 0, which does nothing.
    // With clear all five go and three new ones are made.
    while (!m_list.empty() && (clear || static_cast<int>(m_list.size()) > count)) {
        eng::GameObject* obj = m_list.front().Get();
        m_list.erase(m_list.begin());
        Discard(*obj, false);
    }
    CreateMore(count - static_cast<int>(m_list.size()), false);
}

void PzObjectPool::DisableAll()
{
    // Tests each entry because dead ones are not purged first. In auto-return mode this frees
    // every copy.
    for (const auto& r : m_list)
        if (r)
            r->SetActive(false);
}

void PzObjectPool::SetUpPool(eng::GameObject* prefab, int count)
{
    m_prefab = prefab;
    m_count = count;
    // Adds count copies to those already listed, whereas the other overload makes only the
    // shortfall.
    CreateMore(count, false);
}

void PzObjectPool::SetUpPool(bool editor)
{
    if (editor) {
        for (eng::GameObject* child : LiveChildren())
            Discard(*child, true);
        m_list.clear();
    }
    FillListFromChildren();
    // A negative capacity counts as 0. With a target of 5 and three children, the last loop makes
    // two copies.
    const int target = std::max(0, m_count);
    std::vector<eng::GameObject*> children = LiveChildren();
    while (static_cast<int>(children.size()) > target) {
        eng::GameObject* first = children.front();
        children.erase(children.begin());
        m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [first](const auto& r) { return r.Get() == first; }),
                     m_list.end());
        Discard(*first, editor);
    }
    for (int n = static_cast<int>(children.size()); n < target; ++n)
        if (!NewCopy())
            break; // no template: logged
}

void PzObjectPool::CreatePool() { SetUpPool(true); }

PzObjectPool* PzObjectPool::CreatePool(eng::GameObject* prefab, int count, eng::Transform* par, bool editor)
{
    const std::string name = (prefab ? prefab->name() : std::string("Empty")) + "Pool";
    eng::GameObject* go = eng::GameObject::Create(name, par);
    PzObjectPool* pool = go->AddComponent<PzObjectPool>();
    pool->m_prefab = prefab;
    pool->m_count = count;
    pool->SetUpPool(editor);
    return pool;
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzObjectPool)
