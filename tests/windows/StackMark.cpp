/*
 * Returns its own frame address, which shifts with the caller's stack pointer.
 */
#include "tests/windows/StackMark.h"

namespace pelmora::wintest {

__attribute__((noinline)) std::uintptr_t StackMark() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

}  // namespace pelmora::wintest
