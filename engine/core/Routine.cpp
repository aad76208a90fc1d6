/*
 * Runs coroutines over many frames from a list of entries, each holding the handle of an outermost
 * routine. Start adds an entry and runs it at once; a wait then records its kind, frame and pass
 * in the promise. The two resume passes follow the child links to the innermost routine, test it
 * with Ready and resume it. Awaited routines have no entry of their own. Ended entries are emptied
 * first and erased later by Compact.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <algorithm>
#include <exception>

namespace eng {
namespace {
// Counts resume passes, so that a wait begun during a pass is not ended by that pass.
uint64_t g_pass = 0;
} // namespace

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (m_handle)
        m_handle.destroy();
}

void Routine::promise_type::unhandled_exception()
{
    Log::Error("a routine threw an exception; routines must not throw");
    std::terminate();
}

co::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept
{
    // A finished child resumes its parent directly. The parent's child link is cleared first,
    // since Resume and ResumeReady follow it to find the innermost routine. Without a parent,
    // control returns to the caller of resume.
    if (Handle parent = h.promise().parent) {
        parent.promise().wait = WaitKind::None;
        parent.promise().child = {};
        return parent;
    }
    return co::noop_coroutine();
}

co::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept
{
    child.promise().parent = parent;
    parent.promise().wait = WaitKind::Child;
    parent.promise().child = child;
    return child;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept
{
    auto& p = h.promise();
    p.wait = kind;
    p.suspendFrame = Time::frameCount;
    p.suspendPass = g_pass;
    p.predicate = std::move(predicate);
    if (kind == WaitKind::Seconds)
        p.until = Time::time + seconds;
    else if (kind == WaitKind::SecondsRealtime)
        p.until = Time::unscaledTime + seconds;
}

Coroutine RoutineScheduler::Start(Component* owner, Routine routine)
{
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    const uint64_t id = m_nextId++;
    m_entries.push_back({id, owner, h});
    // The routine may end inside this call; the id returned then matches no live entry and Stop
    // ignores it.
    Resume(m_entries.size() - 1);
    return {id};
}

void RoutineScheduler::Stop(uint64_t id)
{
    for (Entry& e : m_entries) {
        if (e.id != id || !e.handle)
            continue;
        if (e.executing) {
            // A frame must not be destroyed while it runs; Resume does it once the routine
            // suspends.
            e.stopped = true;
        } else {
            e.handle.destroy();
            e.handle = {};
            m_needsCompact = true;
        }
        return;
    }
}

void RoutineScheduler::StopAll(const Component* owner)
{
    // Uses an index and rereads the size because a routine started by a destructor can reallocate
    // the vector; one started for the same owner is reached as well.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.owner != owner || !e.handle)
            continue;
        if (e.executing) {
            e.stopped = true;
        } else {
            // Destroying a frame runs destructors of its locals, which may start routines.
            Routine::Handle h = std::exchange(e.handle, {});
            m_needsCompact = true;
            h.destroy();
        }
    }
}

bool RoutineScheduler::Ready(const Routine::promise_type& p, bool endOfFrame) const
{
    // A frame must pass even when the time is already up: WaitForSeconds(0) begun in frame 10 ends
    // in frame 11 at the earliest.
    const bool later = Time::frameCount > p.suspendFrame;
    switch (p.wait) {
    case WaitKind::NextFrame: return !endOfFrame && later;
    case WaitKind::Seconds: return !endOfFrame && later && Time::time >= p.until;
    case WaitKind::SecondsRealtime: return !endOfFrame && later && Time::unscaledTime >= p.until;
    case WaitKind::Until: return !endOfFrame && later && (!p.predicate || p.predicate());
    case WaitKind::While: return !endOfFrame && later && !(p.predicate && p.predicate());
    // If the update pass is 7 and the end-of-frame pass 8, a wait begun in 7 ends in 8, but one
    // begun in 8 holds until the next end-of-frame pass.
    case WaitKind::EndOfFrame: return endOfFrame && p.suspendPass < g_pass;
    default: return false;
    }
}

void RoutineScheduler::Resume(size_t index)
{
    Routine::Handle leaf = m_entries[index].handle;
    while (leaf.promise().wait == WaitKind::Child && leaf.promise().child)
        leaf = leaf.promise().child;
    leaf.promise().wait = WaitKind::None;
    leaf.promise().predicate = nullptr;
    m_entries[index].executing = true;
    leaf.resume();
    Entry& e = m_entries[index]; // the vector may have grown while it ran
    e.executing = false;
    if (e.stopped || e.handle.done()) {
        Routine::Handle h = std::exchange(e.handle, {});
        m_needsCompact = true;
        h.destroy();
    }
}

void RoutineScheduler::ResumeAfterUpdate() { ResumeReady(false); }
void RoutineScheduler::ResumeEndOfFrame() { ResumeReady(true); }

void RoutineScheduler::ResumeReady(bool endOfFrame)
{
    ++g_pass;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].handle || m_entries[i].executing)
            continue;
        Routine::Handle leaf = m_entries[i].handle;
        while (leaf.promise().wait == WaitKind::Child && leaf.promise().child)
            leaf = leaf.promise().child;
        if (Ready(leaf.promise(), endOfFrame))
            Resume(i);
    }
    Compact();
}

void RoutineScheduler::Compact()
{
    if (!m_needsCompact)
        return;
    // Resume finds its entry again by index, so nothing may shift while a routine runs; the flag
    // stays set for a later call.
    for (const Entry& e : m_entries)
        if (e.executing)
            return; // called from inside a routine; compact later
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.handle; }),
                    m_entries.end());
    m_needsCompact = false;
}

size_t RoutineScheduler::Count() const
{
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.handle && !e.stopped; }));
}

void RoutineScheduler::Clear()
{
    std::vector<Entry> entries;
    // Destructors run below may call Start; swapping first keeps them from changing the list being
    // walked.
    entries.swap(m_entries);
    for (Entry& e : entries)
        if (e.handle)
            e.handle.destroy();
    m_needsCompact = false;
}

} // namespace eng
