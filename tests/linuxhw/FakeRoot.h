// A whole system in a temporary folder for the Linux driver device: the
// administrator's ports.conf, a sysfs PCI tree (vendor, device, config,
// resource and resourceN files per function), a /dev/port, all plain files,
// removed again at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelmora::test {

struct FakePciBar {
    uint64_t start = 0;
    uint64_t length = 0;
    bool io = true;
};

class FakeRoot {
public:
    FakeRoot();
    ~FakeRoot();
    FakeRoot(const FakeRoot&) = delete;
    FakeRoot& operator=(const FakeRoot&) = delete;

    const std::filesystem::path& Path() const { return root; }
    std::filesystem::path operator/(const std::string& relative) const { return root / relative; }

    void WritePortsConf(const std::string& text) const;
    // A function directory (name such as "0000:01:05.0") with its ids, a
    // 256-byte configuration space holding them and the subsystem ids at
    // 0x2C, the resource text of `bars` and one resourceN file per BAR of
    // its length, filled with `fill`.
    void AddPciFunction(const std::string& name, uint16_t vendor, uint16_t device, uint16_t subsystemVendor,
                        uint16_t subsystemId, const std::vector<FakePciBar>& bars, uint8_t fill = 0) const;
    // dev/port as a plain file of the whole port space, every byte `fill`.
    void MakePortDevice(uint8_t fill) const;

    static void WriteFile(const std::filesystem::path& path, const std::string& bytes);
    static std::string ReadFile(const std::filesystem::path& path);

private:
    std::filesystem::path root;
};

}  // namespace pelmora::test
