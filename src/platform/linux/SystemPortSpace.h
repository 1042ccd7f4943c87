// The machine's own port space.
//
// FilePortSpace reaches ports through the port device (`dev/port` under
// its root: a pread or pwrite of one byte at the port number, which the
// kernel allows only to holders of CAP_SYS_RAWIO) and PCI I/O BARs through
// their sysfs resource files (a pread or pwrite of 1 or 4 bytes at the
// offset within the BAR, which the kernel turns into one inb/outb/outl and
// which needs only permission on the file).  Every path hangs under the
// root, so tests run it on plain files in a temporary folder.
//
// SystemPortSpace adds the faster path for port ranges when the port
// device cannot be opened: ioperm for the calling thread, asked again by
// every other thread before its first port instruction on the range.  It
// is the product's alone; no test runs it.
#pragma once

#include <filesystem>
#include <string>
#include <memory>
#include <mutex>

#include "src/platform/linux/FileDescriptor.h"
#include "src/platform/linux/PortSpace.h"

namespace pelmora::platform::linuxhw {

class FilePortSpace : public PortSpace {
public:
    explicit FilePortSpace(std::filesystem::path root);

    std::unique_ptr<IoWindow> OpenPorts(uint32_t base, uint32_t length) override;
    std::unique_ptr<IoWindow> OpenBar(const std::filesystem::path& resourceFile, uint32_t length) override;

private:
    // The port device, opened at the first range that needs it and kept:
    // one descriptor serves every thread (pread and pwrite carry their
    // own offset).  -1 while it could not be opened.
    int PortDevice();

    // A string, not a path: the product's port space is never destroyed,
    // and a short string keeps no heap block that would outlive an unload.
    std::string portDevicePath;
    std::mutex mutex;
    FileDescriptor portDevice;
};

class SystemPortSpace final : public FilePortSpace {
public:
    SystemPortSpace() : FilePortSpace("/") {}
    std::unique_ptr<IoWindow> OpenPorts(uint32_t base, uint32_t length) override;
};

}  // namespace pelmora::platform::linuxhw
