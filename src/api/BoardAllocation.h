// Every board object is allocated here, without throwing: running out of
// memory must turn into SetBoardAttr's failure, never into an exception
// through the C interface.  Tests make allocations fail on purpose.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "board/Board.h"

namespace pelmora {

// Test hook: after `skip` more successful allocations, the following
// `count` allocations fail.
void ArmAllocationFailures(int skip, int count);
bool AllocationShouldFail();

template <class T, class... Args>
std::unique_ptr<Board> AllocateBoard(Args&&... args) {
    if (AllocationShouldFail()) return nullptr;
    return std::unique_ptr<Board>(new (std::nothrow) T(std::forward<Args>(args)...));
}

}  // namespace pelmora
