#include "src/platform/linux/RangeLocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace pelmora::platform::linuxhw {

namespace {

// Every user of the library registers ranges, so the directory is
// world-writable with the sticky bit (as /tmp) and the file is writable by
// all: a write lock needs a descriptor open for writing.
constexpr mode_t LockDirectoryMode = 01777;
constexpr mode_t LockFileMode = 0666;

int OpenNoFollow(const std::filesystem::path& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, LockFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// In a directory every user may write to, the file is never followed
// through a link, and only the process that made it sets its mode (the
// creator's umask must not lock other users out of it).
int OpenLockFile(const std::filesystem::path& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path.parent_path(), ignored)) {
        std::filesystem::create_directories(path.parent_path(), ignored);
        ::chmod(path.parent_path().c_str(), LockDirectoryMode);
    }
    int fd = OpenNoFollow(path, O_CREAT | O_EXCL);
    if (fd >= 0) {
        ::fchmod(fd, LockFileMode);
        return fd;
    }
    if (errno != EEXIST) return -1;
    fd = OpenNoFollow(path, 0);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::filesystem::path RangeLockFile(const std::filesystem::path& root) { return root / "run/lock/pelmora/ports.lock"; }

RangeLockSet::RangeLockSet(const std::filesystem::path& root) : file(OpenLockFile(RangeLockFile(root))) {}

LockOutcome RangeLockSet::Hold(uint32_t base, uint32_t length) {
    if (!file.Valid()) return LockOutcome::NoLockFile;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(base);
    range.l_len = static_cast<off_t>(length);
    range.l_pid = 0;  // required for open-file-description locks
    if (::fcntl(file.Get(), F_OFD_SETLK, &range) == 0) return LockOutcome::Held;
    return errno == EAGAIN || errno == EACCES ? LockOutcome::Taken : LockOutcome::NoLockFile;
}

}  // namespace pelmora::platform::linuxhw
