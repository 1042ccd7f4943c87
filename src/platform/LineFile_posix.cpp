// POSIX half of the line file: O_APPEND, so that each write lands at the
// end of the file as one piece, also when other processes append to it.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/platform/LineFile.h"

namespace pelmora::platform::line_file_os {

intptr_t StandardError() noexcept { return STDERR_FILENO; }

intptr_t OpenForAppending(const std::string& path, std::string& why) noexcept {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) why = std::strerror(errno);
    return fd < 0 ? NoFile : fd;
}

void WriteOnce(intptr_t file, std::string_view bytes) noexcept {
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(file), bytes.data(), bytes.size());
}

void Close(intptr_t file) noexcept { ::close(static_cast<int>(file)); }

void LetOthersRun() noexcept { sched_yield(); }

}  // namespace pelmora::platform::line_file_os
