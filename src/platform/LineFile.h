// A file that takes whole lines from many threads at once, for the trace
// and the simulated bench's log.
//
// A LineFile opens its file in append mode when its first line comes (or
// when Open is called), and hands each line to the system in one write:
// lines of different threads (and of different processes appending to the
// same file) never interleave within a line.  A file that cannot be opened
// at its first line gives one message on standard error, and every later
// line is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora::platform {

class LineFile {
public:
    // `target`: a path, or "stderr" for the standard error stream.
    explicit LineFile(std::string target);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // One whole line, its newline included.
    void Write(std::string_view line) noexcept;
    // Opens the file now, if it is not open yet, and says whether it is;
    // for a user that refuses to go on without its file (nothing is said
    // on standard error).
    bool Open() noexcept;

    const std::string& Target() const { return target; }

private:
    enum State : int { Unopened, Opening, Opened, Failed };
    void OpenOnce(bool report) noexcept;

    std::string target;
    std::atomic<int> state{Unopened};
    intptr_t descriptor = -1;  // a file descriptor, or a Windows HANDLE
    bool owned = false;        // closed at destruction (not standard error)
};

}  // namespace pelmora::platform
