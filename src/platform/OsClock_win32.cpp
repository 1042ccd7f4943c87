// Windows half of the OS clock: GetTickCount64 (monotonic, 64-bit
// milliseconds) and Sleep.
#include <windows.h>

#include "src/platform/OsClock.h"

namespace pelmora::platform {

int64_t MonotonicMs() { return static_cast<int64_t>(GetTickCount64()); }

void SleepMilliseconds(uint32_t ms) { Sleep(ms); }

}  // namespace pelmora::platform
