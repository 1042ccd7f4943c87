// A file that takes whole lines from many threads at once, for the trace
// and the simulated bench's log.
//
// A LineFile opens its file when its first line comes, in append mode, and
// hands each line to the system in one write: lines of different threads
// (and of different processes appending to the same file) never interleave
// within a line.  A file that cannot be opened gives one message on
// standard error, and every later line is dropped.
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

    const std::string& Target() const { return target; }

private:
    enum State : int { Closed, Opening, Open, Failed };
    void OpenOnce() noexcept;

    std::string target;
    std::atomic<int> state{Closed};
    intptr_t descriptor = -1;  // a file descriptor, or a Windows HANDLE
    bool owned = false;        // closed at destruction (not standard error)
};

}  // namespace pelmora::platform
