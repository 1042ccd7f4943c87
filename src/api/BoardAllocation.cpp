/*
 * Counts down armed allocation failures: with skip 2 and count 1, two calls to
 * AllocationShouldFail return false, the third true and later ones false.
 */
#include "api/BoardAllocation.h"

#include <atomic>

namespace pelmora {

namespace {
std::atomic<int> skipAllocations{0};
std::atomic<int> failAllocations{0};
}  // namespace

void ArmAllocationFailures(int skip, int count) {
    skipAllocations = skip;
    failAllocations = count;
}

bool AllocationShouldFail() {
    if (failAllocations.load(std::memory_order_relaxed) == 0) return false;
    if (skipAllocations > 0) {
        --skipAllocations;
        return false;
    }
    --failAllocations;
    return true;
}

}  // namespace pelmora
