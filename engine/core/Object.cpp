/*
 * Hands out a slot and generation to each object and looks handles up again. Releasing a slot
 * raises its generation, so old handles to a reused slot no longer match. The table is global and
 * has no locking.
 */
#include "engine/core/Object.h"

#include <vector>

namespace eng {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
std::vector<Slot> g_slots(1); // slot 0 is never used
std::vector<uint32_t> g_free;
size_t g_live = 0;
uint64_t g_nextId = 1;
} // namespace

Object::Object()
{
    uint32_t index;
    if (!g_free.empty()) {
        index = g_free.back();
        g_free.pop_back();
    } else {
        index = static_cast<uint32_t>(g_slots.size());
        g_slots.emplace_back();
    }
    g_slots[index].object = this;
    m_handle = {index, g_slots[index].generation};
    m_instanceId = g_nextId++;
    ++g_live;
}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle()
{
    // World may release the handle before the destructor does; the second call must not free the
    // slot twice.
    if (m_handle.generation == 0)
        return;
    Slot& slot = g_slots[m_handle.index];
    slot.object = nullptr;
    // Skips 0 on wrap-around, because 0 marks an empty handle.
    if (++slot.generation == 0)
        slot.generation = 1;
    g_free.push_back(m_handle.index);
    m_handle.generation = 0;
    --g_live;
}

Object* Object::Resolve(Handle h)
{
    if (h.generation == 0 || h.index >= g_slots.size())
        return nullptr;
    const Slot& slot = g_slots[h.index];
    return slot.generation == h.generation ? slot.object : nullptr;
}

size_t Object::LiveCount() { return g_live; }

} // namespace eng
