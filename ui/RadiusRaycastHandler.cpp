/*
 * Puts one pointer event to every listed radius raycaster and passes on the best answer.
 * Raycasters join and leave m_enabledList as they are enabled and disabled. For each of them
 * Raycast takes a holder from the pool, has RaycastManual fill it, ranks the filled holders with
 * Compare and gives them all back.
 */
#include "ui/RadiusRaycastHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/RadiusRaycaster.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(RadiusRaycastHandler)

void RadiusRaycasterResult::Clear()
{
    // A pooled holder must not keep pointing at an event that may be gone by the next raycast.
    m_eventData = nullptr;
    m_rayCaster = nullptr;
    m_list.clear();
}

int RadiusRaycasterResult::Compare(const RadiusRaycasterResult& a, const RadiusRaycasterResult& b)
{
    const RadiusRaycaster* ra = a.m_rayCaster.Get();
    const RadiusRaycaster* rb = b.m_rayCaster.Get();
    // The first hit speaks for the whole answer; RaycastManual adds at most one.
    const eng::GameObject* oa = a.m_list.empty() ? nullptr : a.m_list.front().gameObject.Get();
    const eng::GameObject* ob = b.m_list.empty() ? nullptr : b.m_list.front().gameObject.Get();
    const eng::Graphic* ga = oa ? oa->GetComponent<eng::Graphic>() : nullptr;
    const eng::Graphic* gb = ob ? ob->GetComponent<eng::Graphic>() : nullptr;
    // Without a graphic, raycaster or event on either side the two count as equal, and Raycast
    // keeps the earlier holder.
    if (!ga || !gb || ga == gb || !ra || !rb || !a.m_eventData || !b.m_eventData)
        return 0;

    float da = 0.0f, db = 0.0f;
    // Each graphic is tested through its own raycaster's camera, since the canvases may use
    // different ones.
    const bool inA = RadiusRaycaster::IsWithin(ga, ra->eventCamera(), a.m_eventData->position, ra, da);
    const bool inB = RadiusRaycaster::IsWithin(gb, rb->eventCamera(), b.m_eventData->position, rb, db);
    if (inA != inB)
        return inA ? -1 : 1;
    // Distance matters only when both touches lie outside: squared distances 25 and 100 put a
    // first.
    if (!inA && da != db)
        return da < db ? -1 : 1;
    const int sa = ra->canvas() ? ra->canvas()->sortingOrder() : 0;
    const int sb = rb->canvas() ? rb->canvas()->sortingOrder() : 0;
    if (sa != sb)
        return sa > sb ? -1 : 1;
    if (ga->depth() != gb->depth())
        return ga->depth() < gb->depth() ? -1 : 1;
    return 0;
}

bool RadiusRaycastHandler::IsActiveHandler()
{
    const RadiusRaycastHandler* h = I.Get();
    return h && h->isActiveAndEnabled();
}

void RadiusRaycastHandler::Awake()
{
    I = this;
    m_pool.reserve(POOL_SIZE);
    for (int i = 0; i < POOL_SIZE; ++i)
        m_pool.push_back(std::make_unique<RadiusRaycasterResult>());
    // Raycasters enabled before the handler existed would otherwise never be asked.
    for (eng::BaseRaycaster* module : eng::BaseRaycaster::GetRaycasters())
        if (auto* r = dynamic_cast<RadiusRaycaster*>(module))
            AddToList(r);
}

void RadiusRaycastHandler::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
}

void RadiusRaycastHandler::AddToList(RadiusRaycaster* r)
{
    if (!r)
        return;
    // Awake and a raycaster's OnEnable can both offer the same one; listed twice, it would be
    // asked twice per event.
    for (const auto& e : m_enabledList)
        if (e.Get() == r)
            return;
    m_enabledList.emplace_back(r);
}

void RadiusRaycastHandler::RemoveFromList(RadiusRaycaster* r)
{
    // Dead references are dropped in the same sweep.
    m_enabledList.erase(std::remove_if(m_enabledList.begin(), m_enabledList.end(),
                                       [r](const eng::Ref<RadiusRaycaster>& e) { return !e || e.Get() == r; }),
                        m_enabledList.end());
}

std::unique_ptr<RadiusRaycasterResult> RadiusRaycastHandler::Take()
{
    // The pool may run dry and grow: with 50 holders and 52 raycasters that hit, two are made here
    // and 52 end up in the pool.
    if (m_pool.empty())
        return std::make_unique<RadiusRaycasterResult>();
    std::unique_ptr<RadiusRaycasterResult> r = std::move(m_pool.back());
    m_pool.pop_back();
    return r;
}

void RadiusRaycastHandler::Return(std::unique_ptr<RadiusRaycasterResult> r)
{
    r->Clear();
    m_pool.push_back(std::move(r));
}

void RadiusRaycastHandler::Raycast(eng::PointerEventData& eventData, std::vector<eng::RaycastResult>& resultAppendList)
{
    m_rayCasterResults.clear();
    // A copy: a raycast never changes the list, but a destroyed raycaster drops out of it.
    const std::vector<eng::Ref<RadiusRaycaster>> casters = m_enabledList;
    for (const auto& ref : casters) {
        RadiusRaycaster* caster = ref.Get();
        if (!caster)
            continue;
        std::unique_ptr<RadiusRaycasterResult> holder = Take();
        holder->m_eventData = &eventData;
        holder->m_rayCaster = caster;
        caster->RaycastManual(eventData, holder->m_list);
        // Only holders with a hit are kept, which the front() calls below depend on. Empty ones go
        // straight back for the next raycaster.
        if (holder->m_list.empty())
            Return(std::move(holder));
        else
            m_rayCasterResults.push_back(std::move(holder));
    }
    if (!m_rayCasterResults.empty()) {
        // One pass for the best: the comparison is not a strict ordering.
        size_t best = 0;
        // Only a negative result replaces the best, so on a tie the raycaster listed earlier wins.
        for (size_t i = 1; i < m_rayCasterResults.size(); ++i)
            if (RadiusRaycasterResult::Compare(*m_rayCasterResults[i], *m_rayCasterResults[best]) < 0)
                best = i;
        eng::RaycastResult hit = m_rayCasterResults[best]->m_list.front();
        // The index was counted within the holder's own list; here it becomes the position in the
        // event system's list, 3 if three hits are already there.
        hit.index = static_cast<int>(resultAppendList.size());
        resultAppendList.push_back(hit);
    }
    for (auto& holder : m_rayCasterResults)
        Return(std::move(holder));
    m_rayCasterResults.clear();
}
