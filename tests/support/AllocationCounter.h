#pragma once
// Counts heap allocations through a replacement of the global allocator, for tests
// that prove a steady-state frame or step does not touch the heap. Include it in
// exactly one source file of a test program (it defines operator new and delete).
#include <atomic>
#include <cstdlib>
#include <new>

// The replacement allocator pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace testsupport {
inline std::atomic<bool> g_counting{false};
inline std::atomic<long> g_allocations{0};

// Allocations made by fn.
template <class F> long CountAllocations(F&& fn)
{
    g_allocations = 0;
    g_counting = true;
    fn();
    g_counting = false;
    return g_allocations.load();
}
} // namespace testsupport

void* operator new(std::size_t size)
{
    if (testsupport::g_counting.load(std::memory_order_relaxed))
        testsupport::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
