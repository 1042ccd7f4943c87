#include "src/platform/linux/SysfsPci.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "src/platform/linux/FileDescriptor.h"

namespace pelmora::platform::linuxhw {

namespace {

constexpr uint64_t IoResourceFlag = 0x100;  // IORESOURCE_IO of the kernel's resource flags

std::optional<uint64_t> Hex(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 16);
    if (end == word.c_str() || *end != '\0') return std::nullopt;
    return static_cast<uint64_t>(v);
}

}  // namespace

std::filesystem::path PciDevicesDirectory(const std::filesystem::path& root) { return root / "sys/bus/pci/devices"; }

std::string PciName(const PciAddress& a) {
    char name[32];
    // Numbers out of PCI's range are written whole: such a name is no
    // function's, rather than another function's.
    std::snprintf(name, sizeof name, "%04x:%02x:%02x.%x", a.domain, a.bus, a.slot, a.function);
    return name;
}

std::filesystem::path PciFunctionDirectory(const std::filesystem::path& root, const PciAddress& a) {
    return PciDevicesDirectory(root) / PciName(a);
}

std::filesystem::path PciBarFile(const std::filesystem::path& root, const PciAddress& a, int index) {
    return PciFunctionDirectory(root, a) / ("resource" + std::to_string(index));
}

std::optional<PciAddress> ParsePciName(const std::string& name) {
    unsigned domain = 0, bus = 0, slot = 0, function = 0;
    int used = 0;
    if (std::sscanf(name.c_str(), "%4x:%2x:%2x.%1x%n", &domain, &bus, &slot, &function, &used) != 4 ||
        static_cast<std::size_t>(used) != name.size() || slot > 0x1F || function > 7) {
        return std::nullopt;
    }
    return PciAddress{domain, bus, slot, function};
}

std::optional<uint32_t> ReadPciIdFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    if (!(in >> word)) return std::nullopt;
    if (word.rfind("0x", 0) == 0) word = word.substr(2);
    const std::optional<uint64_t> v = Hex(word);
    if (!v || *v > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

std::vector<PciAddress> FindPciFunctions(const std::filesystem::path& root, uint32_t vendor, uint32_t device) {
    std::vector<PciAddress> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PciDevicesDirectory(root), error)) {
        const std::optional<PciAddress> a = ParsePciName(entry.path().filename().string());
        if (!a) continue;
        if (ReadPciIdFile(entry.path() / "vendor") == vendor && ReadPciIdFile(entry.path() / "device") == device) {
            found.push_back(*a);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<PciBar> ParsePciResources(const std::string& text) {
    std::vector<PciBar> bars;
    std::istringstream lines(text);
    std::string line;
    for (int index = 0; index < PciBarCount && std::getline(lines, line); ++index) {
        std::istringstream words(line);
        std::string s, e, f;
        if (!(words >> s >> e >> f)) continue;
        const auto strip = [](std::string w) { return w.rfind("0x", 0) == 0 ? w.substr(2) : w; };
        const std::optional<uint64_t> start = Hex(strip(s)), end = Hex(strip(e)), flags = Hex(strip(f));
        if (!start || !end || !flags || (*start == 0 && *end == 0) || *end < *start) continue;
        bars.push_back(PciBar{index, (*flags & IoResourceFlag) != 0, *start, *end - *start + 1});
    }
    return bars;
}

std::vector<PciBar> ReadPciBars(const std::filesystem::path& functionDirectory) {
    std::ifstream in(functionDirectory / "resource");
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParsePciResources(text.str());
}

bool ReadPciConfig(const std::filesystem::path& functionDirectory, uint32_t offset, std::span<uint8_t> out) {
    const FileDescriptor fd(::open((functionDirectory / "config").c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    return ::pread(fd.Get(), out.data(), out.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(out.size());
}

}  // namespace pelmora::platform::linuxhw
