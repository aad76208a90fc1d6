#pragma once
// The one place that picks the coroutine header: libc++ 13 (the web build) only has
// the experimental one.
#if __has_include(<coroutine>) && !defined(ENG_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace eng::co
#else
#include <experimental/coroutine>
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace eng::co
#endif
