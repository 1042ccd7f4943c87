#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "src/platform/LineFile.h"

namespace pelmora::platform {

LineFile::LineFile(std::string t) : target(std::move(t)) {}

LineFile::~LineFile() {
    if (owned && state.load() == Open) ::close(static_cast<int>(descriptor));
}

void LineFile::OpenOnce() noexcept {
    int expected = Closed;
    if (!state.compare_exchange_strong(expected, Opening)) {
        // Another thread opens it: lines wait the moment that takes.
        while (state.load() == Opening) sched_yield();
        return;
    }
    if (target == "stderr") {
        descriptor = STDERR_FILENO;
        state.store(Open);
        return;
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const std::string message =
            "pelmora: cannot open the trace file '" + target + "': " + std::strerror(errno) + "; no trace is written\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message.data(), message.size());
        state.store(Failed);
        return;
    }
    descriptor = fd;
    owned = true;
    state.store(Open);
}

void LineFile::Write(std::string_view line) noexcept {
    if (state.load() != Open) OpenOnce();
    if (state.load() != Open) return;
    // One write for the whole line: O_APPEND places it at the end as one
    // piece.  A short write (a full disk) is not retried, so that no line
    // is ever split around another's.
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(descriptor), line.data(), line.size());
}

}  // namespace pelmora::platform
