// While one of these lives, the process can open no further descriptor:
// the soft limit of open files stands at the lowest free descriptor.  For
// the paths where a socket cannot be created.  The limit is put back when
// it goes.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pelmora::test {

class NoFreeDescriptor {
public:
    NoFreeDescriptor() {
        if (getrlimit(RLIMIT_NOFILE, &saved) != 0) return;
        const int lowestFree = fcntl(0, F_DUPFD, 0);
        if (lowestFree < 0) return;
        close(lowestFree);
        rlimit tight = saved;
        tight.rlim_cur = static_cast<rlim_t>(lowestFree);
        lowered = setrlimit(RLIMIT_NOFILE, &tight) == 0;
    }
    ~NoFreeDescriptor() {
        if (lowered) setrlimit(RLIMIT_NOFILE, &saved);
    }
    NoFreeDescriptor(const NoFreeDescriptor&) = delete;
    NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

    // Whether the limit could be lowered.
    bool Holds() const { return lowered; }

private:
    rlimit saved{};
    bool lowered = false;
};

}  // namespace pelmora::test
