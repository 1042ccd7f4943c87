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
    if (owned && state.load() == Opened) ::close(static_cast<int>(descriptor));
}

void LineFile::OpenOnce(bool report) noexcept {
    int expected = Unopened;
    if (!state.compare_exchange_strong(expected, Opening)) {
        // Another thread opens it: lines wait the moment that takes.
        while (state.load() == Opening) sched_yield();
        return;
    }
    if (target == "stderr") {
        descriptor = STDERR_FILENO;
        state.store(Opened);
        return;
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (report) {
            // Only the trace opens its file at its first line.
            const std::string message = "pelmora: cannot open the trace file '" + target + "': " +
                                        std::strerror(errno) + "; no trace is written\n";
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message.data(), message.size());
        }
        state.store(Failed);
        return;
    }
    descriptor = fd;
    owned = true;
    state.store(Opened);
}

bool LineFile::Open() noexcept {
    if (state.load() != Opened) OpenOnce(false);
    return state.load() == Opened;
}

void LineFile::Write(std::string_view line) noexcept {
    if (state.load() != Opened) OpenOnce(true);
    if (state.load() != Opened) return;
    // One write for the whole line: O_APPEND places it at the end as one
    // piece.  A short write (a full disk) is not retried, so that no line
    // is ever split around another's.
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(descriptor), line.data(), line.size());
}

}  // namespace pelmora::platform
