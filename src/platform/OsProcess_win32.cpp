// Windows half of the process's system view.  The clock is the performance
// counter in whole milliseconds: the tick count moves in steps of 10 to
// 16 ms, too coarse for the 22 ms and 200 ms limits of the waits.
#include <windows.h>

#include "src/platform/OsProcess.h"

namespace pelmora::platform {

namespace {
int64_t CounterFrequency() {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);  // never fails on Windows XP and later
    return f.QuadPart;
}
}  // namespace

int64_t MonotonicMs() {
    static const int64_t frequency = CounterFrequency();
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    // Whole seconds and the rest apart: counter x 1000 would overflow after
    // some days of uptime at a 10 MHz counter.
    return c.QuadPart / frequency * 1000 + c.QuadPart % frequency * 1000 / frequency;
}

void SleepMilliseconds(uint32_t ms) { Sleep(ms); }

uint32_t CurrentProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

uint64_t CurrentThreadId() { return GetCurrentThreadId(); }

std::string SecureEnvironmentVariable(const char* name) {
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

}  // namespace pelmora::platform
