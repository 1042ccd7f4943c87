/*
 * Keeps one process-wide clock pointer, where null stands for the system clock.
 */
#include "platform/Clock.h"

#include <atomic>

namespace pelmora::platform {

namespace {
std::atomic<Clock*> installedClock{nullptr};
}

Clock& ActiveClock() {
    Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : SystemClock();
}

// The pointer is not owned: the clock must outlive its use by boards.
void InstallClock(Clock* clock) { installedClock.store(clock, std::memory_order_release); }

}  // namespace pelmora::platform
