// The administrator's declaration of the port boards in this machine,
// `etc/pelmora/ports.conf` under the root: one range per line, its first
// port and its length (`0x300 2`; numbers in C notation, so 0x for hex),
// `#` to the end of a line is a comment.  Port boards cannot be probed
// safely, so only ports inside a declared range are ever touched; without
// the file no port is.  A line that does not parse is ignored and reported
// (pelmora doctor prints it with its number).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::platform::linuxhw {

struct PortRange {
    uint32_t base = 0;
    uint32_t length = 0;
    bool Holds(uint32_t first, uint32_t count) const {
        return count != 0 && first >= base && count <= length && first - base <= length - count;
    }
};

struct BadPortsLine {
    int number = 0;     // counted from 1
    std::string text;   // the line as written
    std::string why;
};

struct PortsConf {
    bool found = false;  // whether the file could be read at all
    std::vector<PortRange> ranges;
    std::vector<BadPortsLine> badLines;

    // Whether ports first .. first + count - 1 lie inside one declared range.
    bool Declares(uint32_t first, uint32_t count) const;
};

inline constexpr uint32_t PortSpaceSize = 0x10000;

std::filesystem::path PortsConfPath(const std::filesystem::path& root);
PortsConf ParsePortsConf(std::string_view text);
// The file under `root`; not `found` when it is missing or unreadable.
PortsConf ReadPortsConf(const std::filesystem::path& root);

}  // namespace pelmora::platform::linuxhw
