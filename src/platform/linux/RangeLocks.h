// Port ranges held against every other registration on the machine.
//
// All processes share one lock file, `run/lock/pelmora/ports.lock` under
// the root; a range is an open-file-description byte-range lock on it
// (F_OFD_SETLK), at offset = first port and length = range length.  Each
// registration opens the file afresh, so its locks conflict with every
// other registration's, in this process as much as in another (classic
// POSIX record locks would not conflict within a process and would all
// vanish at the first close).  The kernel drops the locks when the
// description is closed, which a crashed process does by dying.
#pragma once

#include <cstdint>
#include <filesystem>

#include "src/platform/linux/FileDescriptor.h"

namespace pelmora::platform::linuxhw {

enum class LockOutcome : uint8_t {
    Held,         // the range is this registration's now
    Taken,        // another registration (of any process) holds a part of it
    NoLockFile,   // the lock file could not be opened or made
};

std::filesystem::path RangeLockFile(const std::filesystem::path& root);

// The ranges of one registration, released together when it goes.
class RangeLockSet {
public:
    explicit RangeLockSet(const std::filesystem::path& root);
    LockOutcome Hold(uint32_t base, uint32_t length);

private:
    FileDescriptor file;
};

}  // namespace pelmora::platform::linuxhw
