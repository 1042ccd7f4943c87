// PCI functions as sysfs shows them under `sys/bus/pci/devices` of the
// root: one directory per function, named domain:bus:slot.function in hex
// (0000:01:05.0), with the files `vendor` and `device` (0x10b5), `config`
// (configuration space; the first 64 bytes readable by every user),
// `resource` (one line per region, "start end flags" in hex: the six BARs,
// then the expansion ROM) and `resourceN` (BAR N itself).  Nothing here
// writes a sysfs file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelmora::platform::linuxhw {

struct PciAddress {
    uint32_t domain = 0;
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint32_t function = 0;
    auto operator<=>(const PciAddress&) const = default;
};

struct PciBar {
    int index = 0;          // N of resourceN
    bool io = false;        // an I/O BAR (ports); otherwise memory
    uint64_t start = 0;
    uint64_t length = 0;
};

inline constexpr int PciBarCount = 6;

std::filesystem::path PciDevicesDirectory(const std::filesystem::path& root);
std::string PciName(const PciAddress& a);  // 0000:01:05.0
std::filesystem::path PciFunctionDirectory(const std::filesystem::path& root, const PciAddress& a);
std::filesystem::path PciBarFile(const std::filesystem::path& root, const PciAddress& a, int index);

// A function directory's name read back; nothing for other names.
std::optional<PciAddress> ParsePciName(const std::string& name);
// A sysfs number file such as `vendor` ("0x10b5\n").
std::optional<uint32_t> ReadPciIdFile(const std::filesystem::path& file);

// The functions whose vendor and device files read the given ids, in
// domain, bus, slot, function order.
std::vector<PciAddress> FindPciFunctions(const std::filesystem::path& root, uint32_t vendor, uint32_t device);
// The BARs in use (start or end not 0) of a `resource` text, in BAR order.
std::vector<PciBar> ParsePciResources(const std::string& text);
std::vector<PciBar> ReadPciBars(const std::filesystem::path& functionDirectory);
// Bytes of configuration space at `offset`; false when the file has not
// that many there (or cannot be read).
bool ReadPciConfig(const std::filesystem::path& functionDirectory, uint32_t offset, std::span<uint8_t> out);

}  // namespace pelmora::platform::linuxhw
