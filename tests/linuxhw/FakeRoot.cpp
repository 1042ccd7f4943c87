/*
 * Builds a throwaway directory tree that looks like the parts of a Linux system the driver device
 * reads, and deletes it with the object. The constructor makes a unique folder, and the members
 * that add content put plain files below it through WriteFile, which creates the parent
 * directories. A PCI function is written twice over, as binary configuration space and as sysfs
 * text, both from the same arguments so that they agree.
 */
#include "tests/linuxhw/FakeRoot.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pelmora::test {

FakeRoot::FakeRoot() {
    // mkdtemp replaces the X's in place, so it needs a writable string; afterwards pattern holds
    // the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-root-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root = pattern;
}

FakeRoot::~FakeRoot() {
    // With an error_code remove_all reports a failed removal there and does not throw it out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void FakeRoot::WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string.
std::string FakeRoot::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void FakeRoot::WritePortsConf(const std::string& text) const { WriteFile(root / "etc/pelmora/ports.conf", text); }

void FakeRoot::AddPciFunction(const std::string& name, uint16_t vendor, uint16_t device, uint16_t subsystemVendor,
                              uint16_t subsystemId, const std::vector<FakePciBar>& bars, uint8_t fill) const {
    const std::filesystem::path dir = root / "sys/bus/pci/devices" / name;
    char id[16];
    std::snprintf(id, sizeof id, "0x%04x\n", vendor);
    WriteFile(dir / "vendor", id);
    std::snprintf(id, sizeof id, "0x%04x\n", device);
    WriteFile(dir / "device", id);
    std::string config(256, '\0');
    // Low byte first, as PCI configuration space stores it: 0x5A17 becomes 17 5A.
    const auto put16 = [&](std::size_t at, uint16_t v) {
        config[at] = static_cast<char>(v & 0xFF);
        config[at + 1] = static_cast<char>(v >> 8);
    };
    put16(0x00, vendor);
    put16(0x02, device);
    put16(0x2C, subsystemVendor);
    put16(0x2E, subsystemId);
    WriteFile(dir / "config", config);
    std::string resource;
    for (std::size_t i = 0; i < 7; ++i) {  // six BARs and the ROM
        char line[80];
        if (i < bars.size()) {
            const FakePciBar& b = bars[i];
            // The second column is the last address, not one past it: start 0xD000 with length 32
            // gives 0xD01F.
            std::snprintf(line, sizeof line, "0x%016" PRIx64 " 0x%016" PRIx64 " 0x%016" PRIx64 "\n", b.start,
                          b.start + b.length - 1, b.io ? uint64_t{0x40101} : uint64_t{0x40200});
            WriteFile(dir / ("resource" + std::to_string(i)), std::string(b.length, static_cast<char>(fill)));
        } else {
            // An absent BAR still gets a line, so that the line number stays the BAR number; it
            // gets no resourceN file.
            std::snprintf(line, sizeof line, "0x%016x 0x%016x 0x%016x\n", 0, 0, 0);
        }
        resource += line;
    }
    WriteFile(dir / "resource", resource);
}

void FakeRoot::MakePortDevice(uint8_t fill) const {
    WriteFile(root / "dev/port", std::string(0x10000, static_cast<char>(fill)));
}

}  // namespace pelmora::test
