#include "src/platform/linux/SystemPortSpace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <utility>
#include <vector>

#include "src/platform/linux/PortInstructions_linux.h"

namespace pelmora::platform::linuxhw {

namespace {

int OpenReadWrite(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool ReadByteAt(int fd, off_t at, uint8_t& value) {
    uint8_t byte = 0;
    if (::pread(fd, &byte, 1, at) != 1) return false;
    value = byte;
    return true;
}

bool WriteAt(int fd, off_t at, std::span<const uint8_t> bytes) {
    return ::pwrite(fd, bytes.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
}

std::array<uint8_t, 4> LittleEndian(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Ports through the port device: the file offset is the port number.  The
// device moves one byte per port, so a dword write cannot be made through
// it as one bus cycle and is refused.
class PortDeviceWindow final : public IoWindow {
public:
    PortDeviceWindow(int portDevice, uint32_t firstPort) : fd(portDevice), base(firstPort) {}
    bool Read8(uint32_t offset, uint8_t& value) override { return ReadByteAt(fd, base + offset, value); }
    bool Write8(uint32_t offset, uint8_t value) override {
        const std::array<uint8_t, 1> byte{value};
        return WriteAt(fd, base + offset, byte);
    }
    bool Write32(uint32_t, uint32_t) override { return false; }

private:
    int fd;  // the port space's, which outlives every window
    uint32_t base;
};

// An I/O BAR through its resource file: the file offset is the offset in
// the BAR, and an access of 1 or 4 bytes is one port access of that width.
class ResourceFileWindow final : public IoWindow {
public:
    explicit ResourceFileWindow(FileDescriptor resource) : file(std::move(resource)) {}
    bool Read8(uint32_t offset, uint8_t& value) override { return ReadByteAt(file.Get(), offset, value); }
    bool Write8(uint32_t offset, uint8_t value) override {
        const std::array<uint8_t, 1> byte{value};
        return WriteAt(file.Get(), offset, byte);
    }
    bool Write32(uint32_t offset, uint32_t value) override { return WriteAt(file.Get(), offset, LittleEndian(value)); }

private:
    FileDescriptor file;
};

// The ranges ioperm granted to this thread; the kernel keeps the grant
// per thread, so each thread asks before its first instruction on a range.
thread_local std::vector<std::pair<uint32_t, uint32_t>> grantedToThisThread;

bool GrantedToThisThread(uint32_t base, uint32_t length) {
    const auto here = std::make_pair(base, length);
    if (std::find(grantedToThisThread.begin(), grantedToThisThread.end(), here) != grantedToThisThread.end()) {
        return true;
    }
    if (!GrantPortsToThisThread(base, length)) return false;
    grantedToThisThread.push_back(here);
    return true;
}

class InstructionWindow final : public IoWindow {
public:
    InstructionWindow(uint32_t firstPort, uint32_t ports) : base(firstPort), length(ports) {}
    bool Read8(uint32_t offset, uint8_t& value) override {
        if (!GrantedToThisThread(base, length)) return false;
        value = PortIn8(base + offset);
        return true;
    }
    bool Write8(uint32_t offset, uint8_t value) override {
        if (!GrantedToThisThread(base, length)) return false;
        PortOut8(base + offset, value);
        return true;
    }
    bool Write32(uint32_t offset, uint32_t value) override {
        if (!GrantedToThisThread(base, length)) return false;
        PortOut32(base + offset, value);
        return true;
    }

private:
    uint32_t base;
    uint32_t length;
};

}  // namespace

FilePortSpace::FilePortSpace(std::filesystem::path root) : portDevicePath((root / "dev/port").string()) {}

int FilePortSpace::PortDevice() {
    std::lock_guard lock(mutex);
    if (!portDevice.Valid()) portDevice = FileDescriptor(OpenReadWrite(portDevicePath));
    return portDevice.Get();
}

std::unique_ptr<IoWindow> FilePortSpace::OpenPorts(uint32_t base, uint32_t) {
    const int fd = PortDevice();
    if (fd < 0) return nullptr;
    return std::make_unique<PortDeviceWindow>(fd, base);
}

std::unique_ptr<IoWindow> FilePortSpace::OpenBar(const std::filesystem::path& resourceFile, uint32_t) {
    FileDescriptor fd(OpenReadWrite(resourceFile));
    if (!fd.Valid()) return nullptr;
    return std::make_unique<ResourceFileWindow>(std::move(fd));
}

std::unique_ptr<IoWindow> SystemPortSpace::OpenPorts(uint32_t base, uint32_t length) {
    if (std::unique_ptr<IoWindow> window = FilePortSpace::OpenPorts(base, length)) return window;
    // The grant is asked for on the registering thread now, so that a
    // range no thread can reach is refused at registration.
    if (!GrantedToThisThread(base, length)) return nullptr;
    return std::make_unique<InstructionWindow>(base, length);
}

}  // namespace pelmora::platform::linuxhw
