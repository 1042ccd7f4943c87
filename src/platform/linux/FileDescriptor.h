// An open file descriptor, closed when the object goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace pelmora::platform::linuxhw {

// Gives a descriptor one owner: a move hands it over and leaves -1 behind, so the source's
// destructor closes nothing. Move assignment first closes what the target held, and
// self-assignment changes nothing. Negative values count as empty; Get lends the number and keeps
// ownership.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool Valid() const { return fd >= 0; }
    int Get() const { return fd; }

private:
    int fd = -1;
};

}  // namespace pelmora::platform::linuxhw
