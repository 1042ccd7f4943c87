/*
 * Reports which I/O port ranges and PCI bridge cards a program can reach on a Linux machine, and
 * what to do about those it can't. Examine gathers one snapshot from the files under a root
 * directory and from the driver device's own range checks. The text, JSON and "why" functions each
 * take a new snapshot, and word its refusals through the same problem helpers, so their verdicts
 * follow the same rules. An empty problem list is what counts as reachable. On other platforms the
 * three Machine functions return empty answers.
 */
#include "tools/pelmora/LocalBus.h"

#if defined(__linux__)

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "src/bus/PciIdentity.h"
#include "src/bus/PortTransport.h"
#include "src/platform/linux/PortsConf.h"
#include "src/platform/linux/RangeLocks.h"
#include "src/platform/linux/SysfsPci.h"
#include "src/platform/linux/SystemDriverDevice.h"

namespace pelmora::tool {

namespace {

namespace lx = platform::linuxhw;
using lx::Refusal;

// Offset of the command register in PCI configuration space. ExamineCard reads just its low byte,
// which holds bit 0.
constexpr uint32_t CommandRegister = 0x04;
constexpr uint8_t IoSpaceEnable = 0x01;  // command register bit 0

// Digits is a minimum width filled with zeros: Hex(0x5, 4) gives "0x0005", while the default 0
// adds no padding, so Hex(0x300) gives "0x300".
std::string Hex(uint64_t v, int digits = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(v));
    return text;
}

// The end shown is the last port inside the range, hence the - 1: base 0x300 with length 2 reads
// "0x300..0x301 (2 ports)". The length must be at least 1.
std::string RangeText(uint32_t base, uint32_t length) {
    return Hex(base) + ".." + Hex(base + length - 1) + " (" + std::to_string(length) + " ports)";
}

// One range with the device's verdict on it. Refusal::None means reachable and is also the
// default, so whoever builds a finding has to fill in the result of CheckRange.
struct RangeFinding {
    uint32_t base = 0;
    uint32_t length = 0;
    Refusal why = Refusal::None;
};

// What was read about one bridge card. An empty optional means that the configuration read failed,
// which is kept apart from a value that was read. ExamineCard fills this by position, so the order
// of the fields matters there.
struct CardFinding {
    lx::PciAddress place;
    std::string name;
    std::optional<uint16_t> subsystemVendor;
    std::optional<uint16_t> subsystemId;
    std::vector<lx::PciBar> bars;
    std::optional<bool> ioEnabled;
    std::string driver;  // the kernel driver bound to it, if any
    std::vector<RangeFinding> checks;  // its I/O BARs, when it is a family card of domain 0
};

// The snapshot that the report functions work from. The entries of ranges follow conf.ranges one
// for one, each with its verdict added.
struct Findings {
    std::filesystem::path confPath;
    lx::PortsConf conf;
    std::vector<RangeFinding> ranges;
    std::vector<CardFinding> cards;
    std::string lockdown;  // the active mode, or empty when the kernel has none
};

// The kernel lists the modes on one line with the active one in brackets: "none [integrity]
// confidentiality" gives "integrity". A line without brackets is returned whole, and a file that
// can't be read gives an empty string.
std::string ReadLockdown(const std::filesystem::path& root) {
    std::ifstream in(root / "sys/kernel/security/lockdown");
    std::string line;
    if (!std::getline(in, line)) return {};
    const std::size_t open = line.find('['), close = line.find(']');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : line;
}

// The driver entry of a PCI function is a symbolic link whose last path component is the driver's
// name. With no link to read, the error code is set instead of an exception thrown, and the result
// is empty.
std::string BoundDriver(const std::filesystem::path& function) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(function / "driver", error);
    return error ? std::string() : target.filename().string();
}

// Collects the facts without judging them; CardProblems does that later. A failed configuration
// read leaves its optional empty and the rest is still gathered.
CardFinding ExamineCard(const std::filesystem::path& root, lx::LinuxDriverDevice& device, const lx::PciAddress& a) {
    CardFinding card{a, lx::PciName(a), {}, {}, {}, {}, {}, {}};
    const std::filesystem::path function = lx::PciFunctionDirectory(root, a);
    std::array<uint8_t, 4> ids{};
    if (lx::ReadPciConfig(function, bus::SubsystemIdsOffset, ids)) {
        // Configuration space is little-endian, low byte first: bytes 0x34 0x12 make 0x1234. Both
        // IDs come from one read and are set together, and the report code relies on this when it
        // tests the vendor and then dereferences the ID.
        card.subsystemVendor = static_cast<uint16_t>(ids[0] | ids[1] << 8);
        card.subsystemId = static_cast<uint16_t>(ids[2] | ids[3] << 8);
    }
    std::array<uint8_t, 1> command{};
    if (lx::ReadPciConfig(function, CommandRegister, command)) card.ioEnabled = (command[0] & IoSpaceEnable) != 0;
    card.bars = lx::ReadPciBars(function);
    card.driver = BoundDriver(function);
    // The BAR itself goes along as the third argument, unlike for a declared port range, where
    // Examine passes {} in its place.
    for (const lx::CardBar& bar : device.FamilyCardBars(a)) {
        card.checks.push_back({bar.base, bar.length, device.CheckRange(bar.base, bar.length, bar)});
    }
    return card;
}

// Nothing is kept between calls, so a report shows the state of the machine at the time it is
// asked for.
Findings Examine(const std::filesystem::path& root, lx::LinuxDriverDevice& device) {
    Findings f;
    f.confPath = lx::PortsConfPath(root);
    f.conf = lx::ReadPortsConf(root);
    for (const lx::PortRange& r : f.conf.ranges) f.ranges.push_back({r.base, r.length, device.CheckRange(r.base, r.length, {})});
    for (const lx::PciAddress& a : lx::FindPciFunctions(root, bus::BridgeVendorId, bus::BridgeDeviceId)) {
        f.cards.push_back(ExamineCard(root, device, a));
    }
    f.lockdown = ReadLockdown(root);
    return f;
}

// An empty string (no lockdown file could be read) and "none" both count as not locked down; other
// modes count as blocking.
bool LockedDown(const Findings& f) { return !f.lockdown.empty() && f.lockdown != "none"; }

// What to do about a refused range: port ranges need the capability, BARs
// the file permission.
std::string PortFix(Refusal why, const Findings& f) {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // Refusal value that has no advice here.
    switch (why) {
        case Refusal::None: return {};
        case Refusal::NotDeclared: return "declare it in " + f.confPath.string();
        case Refusal::Taken: return "another program holds it: see fuser -v " + lx::RangeLockFile("/").string();
        case Refusal::NoLockFile: return "sudo mkdir -p -m 1777 /run/lock/pelmora (the package pelmora-udev makes it at boot)";
        case Refusal::NoAccess:
            return LockedDown(f) ? "kernel lockdown (" + f.lockdown + ") blocks port access even for root"
                                 : "give the program CAP_SYS_RAWIO: sudo setcap cap_sys_rawio+ep PROGRAM (or run it as root)";
    }
    return {};
}

// Only NoAccess needs different advice for a BAR, since access there depends on the permissions of
// the card's resource files. Other refusals share the wording of PortFix. Lockdown is tested first
// because joining a group doesn't help against it.
std::string BarFix(Refusal why, const Findings& f, const CardFinding& card) {
    if (why == Refusal::NoAccess) {
        if (LockedDown(f)) return "kernel lockdown (" + f.lockdown + ") blocks BAR access even for root";
        return "install pelmora-udev and join its group: sudo adduser $USER pelmora, then log in again "
               "(or: sudo chgrp pelmora /sys/bus/pci/devices/" + card.name + "/resource*; sudo chmod g+rw ...)";
    }
    return PortFix(why, f);
}

// A vendor ID that could not be read is an empty optional, which equals no number, so such a card
// is not taken for one of the family.
bool IsFamily(const CardFinding& card) { return card.subsystemVendor == bus::SubsystemVendorId; }

// Why a card cannot be used, with the fix; empty when it can.
std::vector<std::string> CardProblems(const Findings& f, const CardFinding& card) {
    // The first two tests return at once, because the later ones make sense only for a family card
    // in domain 0. From there on problems add up, so one card can have several lines.
    std::vector<std::string> out;
    if (card.place.domain != 0) {
        out.push_back("skipped: it is in PCI domain " + std::to_string(card.place.domain) +
                      ", and the library's requests name bus, slot and function only");
        return out;
    }
    if (!IsFamily(card)) {
        out.push_back("not a board of this family (subsystem vendor " +
                      (card.subsystemVendor ? Hex(*card.subsystemVendor, 4) : std::string("unreadable")) + ")");
        return out;
    }
    // Compares an optional: only a register that was read and has the bit clear matches. An
    // unknown state is not reported as a problem.
    if (card.ioEnabled == false) {
        out.push_back("its I/O space is disabled (command register bit 0): sudo setpci -s " + card.name + " COMMAND=0x1:0x1");
    }
    if (!card.driver.empty()) {
        out.push_back("the kernel driver " + card.driver + " is bound to it: echo " + card.name +
                      " | sudo tee /sys/bus/pci/devices/" + card.name + "/driver/unbind");
    }
    for (const RangeFinding& c : card.checks) {
        if (c.why != Refusal::None) {
            out.push_back("BAR at " + RangeText(c.base, c.length) + ": " + lx::RefusalText(c.why) + ": " + BarFix(c.why, f, card));
        }
    }
    // Other domains and other vendors have already returned, so an empty list here really means
    // that no I/O BAR was found to check.
    if (card.checks.empty()) out.push_back("it has no I/O BAR");
    return out;
}

// Gives no line for a reachable range and exactly one otherwise: the reason, then the fix.
std::vector<std::string> RangeProblems(const Findings& f, const RangeFinding& r) {
    if (r.why == Refusal::None) return {};
    return {std::string(lx::RefusalText(r.why)) + ": " + PortFix(r.why, f)};
}

// A final newline does not produce an empty last line: "a\nb\n" gives "a" and "b". The min with
// the size handles a last line that has no newline.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Each line gets the indent and its own newline, and an empty list gives an empty string, which
// LocalBusWhy passes on as "nothing to report".
std::string Lines(const std::vector<std::string>& lines, const char* indent) {
    std::string out;
    for (const std::string& l : lines) out += indent + l + "\n";
    return out;
}

}  // namespace

std::string LocalBusText(const std::filesystem::path& root, lx::LinuxDriverDevice& device) {
    const Findings f = Examine(root, device);
    std::string out;
    out += "  ports.conf      " + f.confPath.string();
    if (!f.conf.found) {
        out += ": none, so no port board can be attached (declare each board's range, e.g. '0x300 2')\n";
    } else {
        out += ": " + std::to_string(f.conf.ranges.size()) + " declared range(s), " +
               std::to_string(f.conf.badLines.size()) + " bad line(s)\n";
    }
    for (const lx::BadPortsLine& bad : f.conf.badLines) {
        out += "    line " + std::to_string(bad.number) + " ignored: '" + bad.text + "': " + bad.why + "\n";
    }
    for (const RangeFinding& r : f.ranges) {
        out += "    ports " + RangeText(r.base, r.length) + ": " + (r.why == Refusal::None ? "reachable" : "not reachable") + "\n";
        out += Lines(RangeProblems(f, r), "      ");
    }
    out += "  PCI cards       " + std::to_string(f.cards.size()) + " PLX 9050 bridge(s) in /sys/bus/pci/devices\n";
    for (const CardFinding& c : f.cards) {
        out += "    " + c.name + " (bus " + std::to_string(c.place.bus) + ", slot " + std::to_string(c.place.slot) + ")";
        // Testing the vendor is enough before dereferencing the ID, as ExamineCard sets both or
        // neither.
        out += ": subsystem " + (c.subsystemVendor ? Hex(*c.subsystemVendor, 4) + ":" + Hex(*c.subsystemId, 4) : "unreadable");
        // For a family card the subsystem ID is the board's type code, here in decimal. IsFamily
        // is true only when the vendor was read, so the ID is present too.
        if (IsFamily(c)) out += " (type " + std::to_string(*c.subsystemId) + ")";
        // Three states: an empty optional prints "unknown", and only a value that was read prints
        // "enabled" or "disabled".
        out += ", I/O space " + std::string(c.ioEnabled ? (*c.ioEnabled ? "enabled" : "disabled") : "unknown");
        out += ", kernel driver " + (c.driver.empty() ? std::string("none") : c.driver) + "\n";
        for (const lx::PciBar& b : c.bars) {
            out += "      BAR" + std::to_string(b.index) + " " + (b.io ? "I/O " : "memory ") + Hex(b.start) + ", " +
                   std::to_string(b.length) + " bytes\n";
        }
        const std::vector<std::string> problems = CardProblems(f, c);
        // Reachable is printed only when CardProblems found nothing, the same test that
        // LocalBusJson uses for its "reachable" field.
        out += problems.empty() ? "      reachable\n" : Lines(problems, "      ");
    }
    out += "  lockdown        " + (f.lockdown.empty() ? std::string("not in this kernel") : f.lockdown) +
           (LockedDown(f) ? ": blocks port and BAR access even for root\n" : "\n");
    // The body is built with its own indentation, then split and moved two more columns to the
    // right under the heading.
    return "  local bus       the library's own Linux driver device:\n" + Lines(Split(out), "  ");
}

Json LocalBusJson(const std::filesystem::path& root, lx::LinuxDriverDevice& device) {
    // Same snapshot and problem texts as LocalBusText, but as data: numbers stay numbers, and what
    // is unknown or absent becomes null instead of a word.
    const Findings f = Examine(root, device);
    Json bad = Json::array();
    for (const lx::BadPortsLine& b : f.conf.badLines) bad.push_back({{"line", b.number}, {"text", b.text}, {"why", b.why}});
    Json ranges = Json::array();
    for (const RangeFinding& r : f.ranges) {
        ranges.push_back({{"base", r.base}, {"length", r.length}, {"reachable", r.why == Refusal::None},
                          {"problems", RangeProblems(f, r)}});
    }
    Json cards = Json::array();
    for (const CardFinding& c : f.cards) {
        Json bars = Json::array();
        for (const lx::PciBar& b : c.bars) {
            bars.push_back({{"index", b.index}, {"io", b.io}, {"start", b.start}, {"length", b.length}});
        }
        const std::vector<std::string> problems = CardProblems(f, c);
        cards.push_back({{"name", c.name},
                         {"domain", c.place.domain},
                         {"bus", c.place.bus},
                         {"slot", c.place.slot},
                         {"function", c.place.function},
                         {"subsystem_vendor", c.subsystemVendor ? Json(*c.subsystemVendor) : Json(nullptr)},
                         {"subsystem_id", c.subsystemId ? Json(*c.subsystemId) : Json(nullptr)},
                         {"bars", bars},
                         {"io_enabled", c.ioEnabled ? Json(*c.ioEnabled) : Json(nullptr)},
                         {"kernel_driver", c.driver.empty() ? Json(nullptr) : Json(c.driver)},
                         {"reachable", problems.empty()},
                         {"problems", problems}});
    }
    return Json{{"ports_conf", {{"path", f.confPath.string()}, {"found", f.conf.found}, {"ranges", ranges}, {"bad_lines", bad}}},
                {"pci_cards", cards},
                {"lockdown", f.lockdown.empty() ? Json(nullptr) : Json(f.lockdown)}};
}

// Explains why a board of the given type can't be reached at the address. The result is empty when
// no problem is found, and also for IoNet boards, which are not looked for on the local bus.
std::string LocalBusWhy(const std::filesystem::path& root, lx::LinuxDriverDevice& device, const BoardTypeInfo& type,
                        uint32_t address) {
    if (type.kind == BoardKind::IoNet) return {};
    const Findings f = Examine(root, device);
    if (type.kind != BoardKind::Pci) {
        // Checked before the device is asked, so that an undeclared range gets the exact line to
        // add, such as '0x300 2' for address 0x300.
        if (!f.conf.Declares(address, bus::PortRangeLength)) {
            return "    no port range is declared in " + f.confPath.string() + " for " + RangeText(address, bus::PortRangeLength) +
                   ": add the line '" + Hex(address) + " 2' (as root)\n";
        }
        // Asks about this board's own range rather than searching f.ranges, whose entries have the
        // lengths declared in the file.
        const RangeFinding r{address, bus::PortRangeLength, device.CheckRange(address, bus::PortRangeLength, {})};
        return Lines(RangeProblems(f, r), "    ");
    }
    std::vector<std::string> why;
    bool any = false;
    for (const CardFinding& c : f.cards) {
        // Address 0 accepts each card whose subsystem ID is the type code. Otherwise the upper 16
        // bits are the bus and the lower 16 the slot, so 0x0002000A means bus 2, slot 10, and only
        // function 0 in domain 0 matches.
        const bool asked = address == 0 ? c.subsystemId == static_cast<uint16_t>(type.typeCode)
                                        : c.place.domain == 0 && c.place.bus == address >> 16 &&
                                              c.place.slot == (address & 0xFFFF) && c.place.function == 0;
        if (!asked) continue;
        any = true;
        for (const std::string& p : CardProblems(f, c)) why.push_back(c.name + ": " + p);
    }
    // The why list is also empty when a matching card has no problems, so the flag is needed to
    // tell that case from finding no card.
    if (!any) {
        char ids[96];
        std::snprintf(ids, sizeof ids, " (vendor 0x%04X, device 0x%04X, subsystem 0x%04X:0x%04X)", bus::BridgeVendorId,
                      bus::BridgeDeviceId, bus::SubsystemVendorId, static_cast<unsigned>(type.typeCode));
        why.push_back("no PCI card of type " + std::to_string(type.typeCode) + " in /sys/bus/pci/devices" +
                      (address == 0 ? std::string() : " at that bus and slot") + ids);
    }
    return Lines(why, "    ");
}

// The Machine functions use the real root directory and the shared system device; the versions
// above take both as parameters, so they can run against another directory tree.
std::string MachineLocalBusText() { return LocalBusText("/", lx::SystemDriverDevice()); }
Json MachineLocalBusJson() { return LocalBusJson("/", lx::SystemDriverDevice()); }
std::string MachineLocalBusWhy(const BoardTypeInfo& type, uint32_t address) {
    return LocalBusWhy("/", lx::SystemDriverDevice(), type, address);
}

}  // namespace pelmora::tool

#else

namespace pelmora::tool {

// Outside Linux the same three functions exist but look at nothing: the texts are empty and the
// JSON is null.
std::string MachineLocalBusText() { return {}; }
Json MachineLocalBusJson() { return Json(nullptr); }
std::string MachineLocalBusWhy(const BoardTypeInfo&, uint32_t) { return {}; }

}  // namespace pelmora::tool

#endif
