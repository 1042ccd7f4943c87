// How the Linux driver device reaches the bytes of an I/O range.  The
// device decides which ranges a board may use; a port space only opens the
// way to a range it was told to and moves bytes through it.  The machine's
// own port space (SystemPortSpace) is the only one that touches hardware;
// tests put one of simulated boards in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace pelmora::platform::linuxhw {

// One open I/O range.  Offsets count from the range's first port; the
// caller keeps them inside the range.  False when the system refused the
// access (a refused read leaves `value` alone).
class IoWindow {
public:
    virtual ~IoWindow() = default;
    virtual bool Read8(uint32_t offset, uint8_t& value) = 0;
    virtual bool Write8(uint32_t offset, uint8_t value) = 0;
    virtual bool Write32(uint32_t offset, uint32_t value) = 0;
};

class PortSpace {
public:
    virtual ~PortSpace() = default;
    // Ports base .. base + length - 1 of the processor's I/O space; nullptr
    // when this process may not reach them.
    virtual std::unique_ptr<IoWindow> OpenPorts(uint32_t base, uint32_t length) = 0;
    // A PCI card's I/O BAR through its sysfs resource file (offset 0 is the
    // BAR's first port); nullptr when the file cannot be opened for both
    // reading and writing.
    virtual std::unique_ptr<IoWindow> OpenBar(const std::filesystem::path& resourceFile, uint32_t length) = 0;
};

}  // namespace pelmora::platform::linuxhw
