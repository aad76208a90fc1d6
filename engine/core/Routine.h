#pragma once
// Routines: behaviour spread over frames, written as C++20 coroutines.
//
//   Routine Blink() { while (true) { Flip(); co_await WaitForSeconds(0.5f); } }
//   StartCoroutine(Blink());
//
// A routine runs at once up to its first wait, then the engine resumes it when the
// wait is over: after Update of a later frame (NextFrame, WaitForSeconds, WaitUntil,
// WaitWhile) or after rendering (WaitForEndOfFrame). Awaiting another Routine runs it
// to its end first. Use member functions or free functions; a lambda's captures do
// not live in the coroutine frame.
#include "engine/core/Coroutine.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, While, Child, Done };

class Routine {
public:
    struct promise_type;
    using Handle = co::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float until = 0.0f;                 // Seconds / SecondsRealtime: resume time
        int suspendFrame = 0;               // frame in which it last suspended
        uint64_t suspendPass = 0;           // resume pass during which it last suspended
        std::function<bool()> predicate;    // Until / While
        Handle child;                       // Child: the routine being awaited (not owned)
        Handle parent;                      // set while this routine is awaited by another

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            co::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, {}); }

    // co_await on a Routine runs it to its end before the caller goes on.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        co::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() const& noexcept { return {m_handle}; }
    ChildAwaiter operator co_await() const&& noexcept { return {m_handle}; }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// What StartCoroutine hands back, for StopCoroutine.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0.0f;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame}; }
inline WaitAwaiter WaitForSeconds(float seconds) { return {WaitKind::Seconds, seconds}; }
inline WaitAwaiter WaitForSecondsRealtime(float seconds) { return {WaitKind::SecondsRealtime, seconds}; }
inline WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame}; }
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) { return {WaitKind::Until, 0.0f, std::move(predicate)}; }
inline WaitAwaiter WaitWhile(std::function<bool()> predicate) { return {WaitKind::While, 0.0f, std::move(predicate)}; }

} // namespace eng
