// Detects a call that left the stack pointer elsewhere than the caller
// expects, the mark of a calling-convention mismatch (the callee popping
// too few or too many argument bytes).
#pragma once

#include <cstdint>
#include <type_traits>

namespace pelmora::wintest {

// The frame address of a real call made from the caller's current stack
// pointer.  Defined in its own file so that it is never inlined.
std::uintptr_t StackMark();

// Calls `fn(args...)` through its declared convention and reports whether
// the stack pointer came back where the caller left it.
template <class Fn, class... Args>
bool CallKeepsStack(Fn fn, Args... args) {
    const std::uintptr_t before = StackMark();
    if constexpr (std::is_void_v<std::invoke_result_t<Fn, Args...>>) {
        fn(args...);
    } else {
        volatile auto result = fn(args...);
        (void)result;
    }
    const std::uintptr_t after = StackMark();
    return before == after;
}

}  // namespace pelmora::wintest
