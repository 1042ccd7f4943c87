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
    intptr_t descriptor = -1;  // a file descriptor, or a Windows HANDLE (line_file_os)
    bool owned = false;        // closed at destruction (not standard error)
};

// The operating system's half of a line file.
namespace line_file_os {
inline constexpr intptr_t NoFile = -1;
// The standard error stream, or NoFile where there is none (a GUI host).
intptr_t StandardError() noexcept;
// `path` opened for appending, created if missing; NoFile with `why` set
// when that fails.
intptr_t OpenForAppending(const std::string& path, std::string& why) noexcept;
// The bytes in one write; a short write (a full disk) is not retried, so
// that no line is ever split around another's.
void WriteOnce(intptr_t file, std::string_view bytes) noexcept;
void Close(intptr_t file) noexcept;
// Lets another thread run while this one waits.
void LetOthersRun() noexcept;
}  // namespace line_file_os

}  // namespace pelmora::platform
