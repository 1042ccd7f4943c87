/*
 * Turns the numbers the library reports into words and typed addresses into numbers. Fault and
 * status words are matched against the tables of pelmora_info.h; the list functions give one entry
 * per matching bit, and the text functions are built on those lists, so text and JSON output agree
 * on names. Addresses travel as one uint32_t whose layout depends on the board kind: a port base,
 * bus and slot in 16 bits each, or four IPv4 octets. ParseAddress and FormatAddress must keep the
 * same layout for each kind, or a printed address could not be typed back in.
 */
#include "tools/pelmora/Describe.h"

#include <cstdio>
#include <span>
#include <vector>

#include "pelmora_info.h"
#include "tools/pelmora/Options.h"

namespace pelmora::tool {

namespace {

// The fault and status bits with their names and advice come from
// pelmora_info.h, the table C programs and the Python package use too.
std::span<const pelmora_bit> FaultBits() {
    // The call writes the table's length through count, so it has to run before the span is built.
    // The span only borrows the table and copies nothing.
    std::size_t count = 0;
    const pelmora_bit* bits = pelmora_fault_bits(&count);
    return {bits, count};
}

std::span<const pelmora_bit> StatusBits() {
    std::size_t count = 0;
    const pelmora_bit* bits = pelmora_status_bits(&count);
    return {bits, count};
}

}  // namespace

std::vector<std::string> FaultNameList(uint32_t faults) {
    std::vector<std::string> out;
    for (const pelmora_bit& bit : FaultBits()) {
        // Output follows table order, not the order in which faults arose. A set bit without a
        // table entry adds no name.
        if ((faults & bit.mask) != 0) out.emplace_back(bit.name);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> FaultAdviceList(uint32_t faults) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const pelmora_bit& bit : FaultBits()) {
        // Meaning and advice become one string, "meaning; advice", which the callers print after
        // the name.
        if ((faults & bit.mask) != 0) out.emplace_back(bit.name, std::string(bit.meaning) + "; " + bit.advice);
    }
    return out;
}

std::vector<std::string> StatusNameList(int32_t status) {
    std::vector<std::string> out;
    for (const pelmora_bit& bit : StatusBits()) {
        // The cast makes the test work on the bit pattern, so a negative status is matched like
        // any other word.
        if ((static_cast<uint32_t>(status) & bit.mask) != 0) out.emplace_back(bit.name);
    }
    return out;
}

namespace {

// The separator goes in front of each name but the first, so "A" and "B" give "A | B" with nothing
// trailing. An empty list gives "none".
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += " | ";
        out += name;
    }
    return out.empty() ? "none" : out;
}

}  // namespace

std::string FaultNames(uint32_t faults) { return Joined(FaultNameList(faults)); }

// Each entry is a whole line, indented by two spaces and ended by a newline. Without a matching
// fault bit the result is empty, so a caller can append it unconditionally.
std::string FaultAdvice(uint32_t faults) {
    std::string out;
    for (const auto& [name, advice] : FaultAdviceList(faults)) {
        out += "  ";
        out += name;
        out += ": ";
        out += advice;
        out += "\n";
    }
    return out;
}

std::string StatusNames(int32_t status) { return Joined(StatusNameList(status)); }

const char* BoardKindName(BoardKind kind) {
    switch (kind) {
        case BoardKind::Port: return "port";
        case BoardKind::Pci: return "PCI";
        case BoardKind::IoNet: return "IoNet";
        case BoardKind::Alt: return "alternate";
    }
    return "?";
}

const char* AddressMeaning(BoardKind kind) {
    switch (kind) {
        case BoardKind::Port:
        case BoardKind::Alt: return "I/O port base, e.g. 0x300 or 768";
        case BoardKind::Pci: return "PCI bus:slot, e.g. 1:4, or 0 to scan for the first card of the type";
        case BoardKind::IoNet: return "IPv4 address of the IoNet unit, e.g. 192.168.1.10";
    }
    return "";
}

std::optional<uint32_t> ParseIpv4(const std::string& text) {
    uint32_t address = 0;
    int parts = 0;
    std::size_t pos = 0;
    while (parts < 4) {
        std::size_t end = pos;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // An empty part, as in "1..2.3", fails here. The limit of three digits also keeps
        // std::stoi within range, so it cannot throw.
        if (end == pos || end - pos > 3) return std::nullopt;
        const int octet = std::stoi(text.substr(pos, end - pos));
        if (octet > 255) return std::nullopt;
        // Earlier octets move up by eight bits: after 192 and 168 the value is 192 * 256 + 168 =
        // 49320.
        address = address << 8 | static_cast<uint32_t>(octet);
        ++parts;
        if (parts < 4) {
            if (end >= text.size() || text[end] != '.') return std::nullopt;
            pos = end + 1;
        } else if (end != text.size()) {
            return std::nullopt;
        }
    }
    return address;
}

std::string FormatIpv4(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

// Returns the address packed for the kind. On bad input it returns nothing and sets error to a
// sentence quoting the text; on success error is left as it was.
std::optional<uint32_t> ParseAddress(BoardKind kind, const std::string& text, std::string& error) {
    switch (kind) {
        case BoardKind::Port:
        case BoardKind::Alt: {
            const auto port = ParseInteger(text);
            // The range is checked on the parsed integer before the cast, so a negative or too
            // large number is refused instead of wrapping.
            if (!port || *port < 0 || *port > 0xFFFE) {
                error = "'" + text + "' is not an I/O port base (0 to 0xFFFE, e.g. 0x300 or 768)";
                return std::nullopt;
            }
            return static_cast<uint32_t>(*port);
        }
        case BoardKind::Pci: {
            const auto colon = text.find(':');
            // Without a colon the text is taken as the packed address itself: 0 means scan, and
            // 65540 (0x10004) is the same card as 1:4.
            if (colon == std::string::npos) {
                const auto whole = ParseInteger(text);
                if (whole && *whole >= 0 && *whole <= 0xFFFFFFFFLL) return static_cast<uint32_t>(*whole);
                error = "'" + text + "' is not a PCI address (bus:slot, e.g. 1:4, or 0 to scan)";
                return std::nullopt;
            }
            const auto bus = ParseInteger(text.substr(0, colon));
            const auto slot = ParseInteger(text.substr(colon + 1));
            if (!bus || !slot || *bus < 0 || *bus > 0xFFFF || *slot < 0 || *slot > 0xFFFF) {
                error = "'" + text + "' is not a PCI address (bus:slot, each 0 to 65535)";
                return std::nullopt;
            }
            // 0:0 would pack to 0, the value that asks for a scan, so it is refused rather than
            // quietly attaching some other card.
            if (*bus == 0 && *slot == 0) {
                error = "bus 0, slot 0 cannot be asked for: address 0 means scan";
                return std::nullopt;
            }
            // Both halves were checked to fit 16 bits, so they cannot overlap: 1:4 becomes 1 *
            // 65536 + 4 = 65540.
            return static_cast<uint32_t>(*bus << 16 | *slot);
        }
        case BoardKind::IoNet: {
            const auto ip = ParseIpv4(text);
            if (!ip) error = "'" + text + "' is not a dotted IPv4 address (e.g. 192.168.1.10)";
            return ip;
        }
    }
    return std::nullopt;
}

std::string FormatAddress(BoardKind kind, uint32_t address) {
    char text[32];
    switch (kind) {
        case BoardKind::Port:
        case BoardKind::Alt: std::snprintf(text, sizeof text, "0x%X", address); return text;
        // Undoes the packing of ParseAddress: 65540 gives "1:4". Address 0 prints as "0:0", so a
        // caller that means a scan has to word that itself.
        case BoardKind::Pci: std::snprintf(text, sizeof text, "%u:%u", address >> 16, address & 0xFFFF); return text;
        case BoardKind::IoNet: return FormatIpv4(address);
    }
    return "?";
}

}  // namespace pelmora::tool
