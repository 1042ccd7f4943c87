// The kernel driver's requests answered in user space on Linux.
//
// The boards above it make the same requests with the same blocks as on
// Windows; this device answers them with what Linux offers an ordinary
// process: the administrator's declared port ranges (PortsConf.h), PCI
// enumeration, configuration space and I/O BARs through sysfs
// (SysfsPci.h), machine-wide range locks (RangeLocks.h), and port bytes
// through a PortSpace.  Every path hangs under the root given at
// construction ("/" in the product), so a whole system can be faked in a
// folder.
//
// Open always gives a handle; every refusal happens at registration, where
// each I/O range of the card must be
//   - an I/O BAR of a family card that this handle was given in a card-info
//     answer, or else lie wholly inside one declared port range (no
//     declaration: no port range at all);
//   - free of every other registration on the machine (the lock);
//   - reachable by this process (the port space opened it).
// A transfer reaches only a port inside a range registered on its handle;
// any other is refused.  Configuration space is only ever read.
#pragma once

#include <cstdint>
#include <string>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "src/platform/DriverDevice.h"
#include "src/platform/linux/PortSpace.h"
#include "src/platform/linux/RangeLocks.h"
#include "src/platform/linux/SysfsPci.h"

namespace pelmora::platform::linuxhw {

// Why a range was refused, in the order the checks run.
enum class Refusal : uint8_t {
    None,
    NotDeclared,   // neither a described family card's I/O BAR nor inside a declared port range
    Taken,         // another registration holds part of it
    NoLockFile,    // the machine-wide lock file cannot be opened or made
    NoAccess,      // the port device / ioperm, or the BAR's resource file, was refused
};

const char* RefusalText(Refusal why);

// An I/O BAR of a family card, as a card-info answer described it.
struct CardBar {
    uint32_t base = 0;
    uint32_t length = 0;
    std::filesystem::path resourceFile;
};

class LinuxDriverDevice final : public DriverDevice {
public:
    // `ports` must outlive the device.
    LinuxDriverDevice(std::filesystem::path root, PortSpace& ports);
    ~LinuxDriverDevice() override;

    bool Open(Handle& handle) override;
    void Close(Handle handle) override;
    bool Control(Handle handle, uint32_t code, std::span<uint8_t> block) override;
    uint32_t BufferAddress(Handle handle, std::span<uint8_t> buffer) override;

    // The registration's checks for one range, run and let go at once (for
    // pelmora doctor): a port range when `bar` is empty, else that BAR.
    Refusal CheckRange(uint32_t base, uint32_t length, const std::optional<CardBar>& bar);
    // The family card's I/O BARs at a place of PCI domain 0 (empty for any
    // other function).
    std::vector<CardBar> FamilyCardBars(const PciAddress& place) const;

private:
    struct Window;
    struct Registration;
    struct HandleState;

    HandleState* StateOf(Handle handle);
    bool Transfer(HandleState& state, std::span<uint8_t> block);
    bool RegisterCard(HandleState& state, std::span<uint8_t> block);
    bool UnregisterCard(HandleState& state, std::span<uint8_t> block);
    bool ScanPciCards(std::span<uint8_t> block) const;
    bool DescribeCard(HandleState& state, std::span<uint8_t> block) const;
    bool ReadConfig(HandleState& state, std::span<uint8_t> block) const;
    // Admits one range into `registration`, or tells why not.
    Refusal Admit(Registration& registration, uint32_t base, uint32_t length, const std::optional<CardBar>& bar);

    // A string, not a path: the product's device is never destroyed, and
    // "/" keeps no heap block that would outlive an unload.
    const std::string root;
    PortSpace& ports;
    std::mutex mutex;  // guards the handle map and the counters
    std::map<Handle, std::unique_ptr<HandleState>> handles;
    Handle nextHandle = 1;
    uint32_t nextCardHandle = 1;
};

}  // namespace pelmora::platform::linuxhw
