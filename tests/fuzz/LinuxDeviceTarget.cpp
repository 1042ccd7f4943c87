// The Linux driver device's outside inputs: the administrator's ports.conf,
// a sysfs `resource` text, and request blocks of any content on any request
// code, against a fake root in a temporary folder and a port space of
// memory (never the machine's own).  The first byte picks which.
//
// Beyond the sanitizers: every declared range lies in the 64 Ki port space
// and every bad line names a line of the text; every BAR is one of the six;
// and the device opens only ranges inside a declared range or the fake
// card's BAR, and moves bytes only inside the range it opened.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "src/platform/linux/LinuxDriverDevice.h"
#include "src/platform/linux/PortsConf.h"
#include "src/platform/linux/SysfsPci.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora::platform::linuxhw;

// What the fake root declares and holds.
constexpr uint32_t DeclaredBase = 0x300, DeclaredLength = 2;
constexpr uint32_t SecondBase = 0x310, SecondLength = 4;
constexpr uint32_t BarLength = 0x80;  // the card's BAR 1 at 0xD000

class MemoryWindow final : public IoWindow {
public:
    explicit MemoryWindow(uint32_t n) : length(n) {}
    bool Read8(uint32_t offset, uint8_t& value) override {
        FUZZ_CHECK(offset < length, "a read stays inside the range opened");
        value = 0x80;
        return true;
    }
    bool Write8(uint32_t offset, uint8_t) override {
        FUZZ_CHECK(offset < length, "a write stays inside the range opened");
        return true;
    }
    bool Write32(uint32_t offset, uint32_t) override {
        FUZZ_CHECK(length >= 4 && offset <= length - 4, "a dword write stays inside the range opened");
        return true;
    }

private:
    uint32_t length;
};

class MemoryPorts final : public PortSpace {
public:
    std::unique_ptr<IoWindow> OpenPorts(uint32_t base, uint32_t length) override {
        const bool declared = (base >= DeclaredBase && base + length <= DeclaredBase + DeclaredLength) ||
                              (base >= SecondBase && base + length <= SecondBase + SecondLength);
        FUZZ_CHECK(declared && length > 0, "only ports inside a declared range are opened");
        return std::make_unique<MemoryWindow>(length);
    }
    std::unique_ptr<IoWindow> OpenBar(const fs::path&, uint32_t length) override {
        FUZZ_CHECK(length > 0 && length <= BarLength, "only the card's own BAR is opened");
        return std::make_unique<MemoryWindow>(length);
    }
};

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// ports.conf with two ranges, and one family card (PLX 9050, subsystem
// vendor 0x5A17) at 0000:01:05.0 with its I/O BAR 1.
fs::path MakeRoot() {
    const fs::path root = fs::temp_directory_path() / ("pelmora-fuzz-root-" + std::to_string(::getpid()));
    fs::remove_all(root);
    Write(root / "etc/pelmora/ports.conf", "0x300 2\n0x310 4\n");
    fs::create_directories(root / "run/lock/pelmora");
    const fs::path card = root / "sys/bus/pci/devices/0000:01:05.0";
    Write(card / "vendor", "0x10b5\n");
    Write(card / "device", "0x9050\n");
    std::string config(256, '\0');
    config[0] = '\xB5', config[1] = '\x10', config[2] = '\x50', config[3] = '\x90';
    config[0x2C] = '\x17', config[0x2D] = '\x5A', config[0x2E] = '\x01', config[0x2F] = '\x00';
    Write(card / "config", config);
    Write(card / "resource",
          "0x00000000fe000000 0x00000000fe00007f 0x0000000000040200\n"
          "0x000000000000d000 0x000000000000d07f 0x0000000000040101\n");
    Write(card / "resource1", std::string(BarLength, '\0'));
    return root;
}

struct Script {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool Done() const { return at >= size; }
};

constexpr uint32_t Codes[] = {0x9538240F, 0x95382433, 0x95382437, 0x9538243B, 0x9538243F, 0x9538246B};
constexpr size_t Sizes[] = {24, 572, 572, 612, 576, 32};

void Requests(Script& s) {
    static const fs::path root = MakeRoot();
    static MemoryPorts ports;
    LinuxDriverDevice device(root, ports);
    std::vector<pelmora::platform::DriverDevice::Handle> open;
    std::array<uint8_t, 4> configBuffer{};
    for (int step = 0; step < 64 && !s.Done(); ++step) {
        const uint8_t op = s.Byte();
        if (op % 8 == 0 || open.empty()) {
            pelmora::platform::DriverDevice::Handle h = 0;
            if (device.Open(h)) open.push_back(h);
            continue;
        }
        const auto which = static_cast<size_t>(s.Byte()) % open.size();
        if (op % 8 == 1) {
            device.Close(open[which]);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(which));
            continue;
        }
        const size_t kind = static_cast<size_t>(op / 8) % 7;
        const uint32_t code = kind < 6 ? Codes[kind] : uint32_t{s.Byte()} << 24 | 0x382400;
        // The block of its request's size, or of any size now and then.
        const size_t size = (kind < 6 && op % 8 != 7) ? Sizes[kind] : s.Byte();
        std::vector<uint8_t> block(size);
        for (auto& b : block) b = s.Byte();
        if (kind == 5 && block.size() >= 16) {
            const uint32_t address = device.BufferAddress(open[which], configBuffer);
            for (int i = 0; i < 4; ++i) block[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(address >> (8 * i));
        }
        (void)device.Control(open[which], code, block);
    }
    for (auto h : open) device.Close(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    switch (data[0] % 3) {
        case 0: {
            const PortsConf conf = ParsePortsConf(text);
            for (const PortRange& r : conf.ranges)
                FUZZ_CHECK(r.length > 0 && r.base < PortSpaceSize && r.length <= PortSpaceSize - r.base,
                           "every declared range lies in the port space");
            for (const BadPortsLine& bad : conf.badLines)
                FUZZ_CHECK(bad.number >= 1 && bad.number <= lines && !bad.why.empty(),
                           "every bad line names a line of the text and why");
            break;
        }
        case 1:
            for (const PciBar& bar : ParsePciResources(std::string(text)))
                FUZZ_CHECK(bar.index >= 0 && bar.index < PciBarCount, "every BAR is one of the six");
            break;
        case 2: {
            Script s{data + 1, size - 1};
            Requests(s);
            break;
        }
    }
    return 0;
}
