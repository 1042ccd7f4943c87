// POSIX half of the process's system view: CLOCK_MONOTONIC, nanosleep,
// getpid, gettid and secure_getenv.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <ctime>

#include "src/platform/OsProcess.h"

namespace pelmora::platform {

int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMilliseconds(uint32_t ms) {
    timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

uint64_t CurrentThreadId() {
#ifdef SYS_gettid
    return static_cast<uint64_t>(syscall(SYS_gettid));
#else
    return static_cast<uint64_t>(getpid());
#endif
}

std::string SecureEnvironmentVariable(const char* name) {
#if defined(__GLIBC__)
    const char* value = secure_getenv(name);
#else
    const char* value = (getuid() == geteuid() && getgid() == getegid()) ? std::getenv(name) : nullptr;
#endif
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace pelmora::platform
