// pelmora list: what there is to attach.  Each section is found by one
// function and printed as text or as one key of the JSON object: the port
// ranges the administrator declared (Linux), the PCI cards a scan finds (of
// every PCI type), and with --bench the boards and units of a bench file.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/pelmora/BenchFile.h"
#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/JsonFacts.h"
#include "tools/pelmora/LocalBus.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/PciScan.h"
#include "tools/pelmora/SimulatedBench.h"

namespace pelmora::tool {

namespace {

const char* const Usage = "usage: pelmora list [--json] [--bench FILE]\n";
const char* const Description =
    "Lists what there is to attach.  Port ranges (Linux): those declared in\n"
    "/etc/pelmora/ports.conf, the only ones a port board can be attached at.\n"
    "PCI cards: for each PCI board type, the\n"
    "cards a scan finds, by attaching one slot after another with\n"
    "SetBoardAttr(slot, type, 0) (each scan takes the first card no slot holds)\n"
    "until an attach fails, then putting the placeholders back: bus, slot and\n"
    "type of each.  With --bench FILE the scan runs on the bench's simulated\n"
    "cards, and the bench's boards and units are listed too.\n";
const char* const HelpEnd = "Exit code 0 (1 for a bench file with problems, 2 for a bad command line).\n";

// One part of the listing, in both forms.
struct Section {
    std::string key;                 // its key in the JSON object
    Json json;
    // An empty list marks a section with nothing to tell on this system, and RunList then drops it
    // from both outputs.
    std::vector<std::string> lines;  // its text, the first line its heading
};

// The declared port ranges, as the driver device reads them (the doctor's
// facts of ports.conf): the only ports a port board can be attached at.
Section PortRangeSection() {
    // The facts come as JSON from the same function the doctor uses, so both commands agree about
    // ports.conf. The section reuses that part unchanged as its JSON and builds its lines from it.
    const Json localBus = MachineLocalBusJson();
    if (localBus.is_null()) return Section{"port_ranges", nullptr, {}};  // not Linux: the kernel driver decides
    // A reference into localBus, which has to stay alive until the lines are built. The section
    // below takes its own copy.
    const Json& conf = localBus["ports_conf"];
    Section section{"port_ranges", conf, {}};
    const std::string path = conf["path"].get<std::string>();
    // A missing file is told apart from a file that declares no ranges, and the function returns
    // before it looks at ranges or bad lines.
    if (!conf["found"].get<bool>()) {
        section.lines.push_back("port ranges: none declared (no " + path + "; see docs/linux-hardware.md)");
        return section;
    }
    // Only the heading depends on whether there are ranges. The loop below adds nothing for an
    // empty list, but ignored lines are still reported after it.
    section.lines.push_back(conf["ranges"].empty() ? "port ranges: none declared in " + path
                                                   : "port ranges declared in " + path + ":");
    for (const Json& r : conf["ranges"]) {
        const auto base = r["base"].get<uint32_t>();
        const auto length = r["length"].get<uint32_t>();
        char line[96];
        std::snprintf(line, sizeof line, "  0x%X, %u ports (--address 0x%X)%s", base, length, base,
                      r["reachable"].get<bool>() ? "" : "; not reachable from this process (pelmora doctor says why)");
        section.lines.push_back(line);
    }
    for (const Json& bad : conf["bad_lines"]) {
        section.lines.push_back("  line " + std::to_string(bad["line"].get<int>()) + " ignored: " +
                                bad["why"].get<std::string>());
    }
    return section;
}

// Keeps "could not scan" apart from "scanned and found nothing": the first gives scanned false
// with the fault flags, the second scanned true with an empty list of cards.
Section PciSection() {
    const PciScanResult scan = ScanPciCards();
    Section section{"pci_cards", Json::object(), {}};
    section.json["scanned"] = scan.scanned;
    if (!scan.scanned) {
        section.json["fault_flags"] = scan.faults;
        section.json["faults"] = FaultNameList(scan.faults);
        section.lines.push_back("PCI cards: not scanned: the first attach gave fault flags " + FaultWordText(scan.faults) +
                                " (" + FaultNames(scan.faults) + "), the kernel driver is not reachable");
        return section;
    }
    Json cards = Json::array();
    section.lines.push_back(scan.cards.empty() ? "PCI cards: none found by scanning"
                                               : "PCI cards found by scanning:");
    for (const FoundCard& card : scan.cards) {
        // Written as bus:slot, the form ParseAddress accepts, so the place can be given to
        // --address as it stands. Bus 1, slot 4 gives "1:4".
        const std::string place = std::to_string(card.bus) + ":" + std::to_string(card.slot);
        cards.push_back(Json{{"type", card.type}, {"bus", card.bus}, {"slot", card.slot}, {"address", place}});
        section.lines.push_back("  type " + std::to_string(card.type) + " on bus " + std::to_string(card.bus) +
                                " slot " + std::to_string(card.slot) + " (--address " + place + ")");
    }
    section.json["cards"] = cards;
    // For these types the scan ran out of slots before an attach failed, so the end of the list
    // does not prove that there are no more cards.
    for (int16_t type : scan.full) {
        section.lines.push_back("  (type " + std::to_string(type) + ": every slot found a card; there may be more)");
    }
    // Present after each scan, even when empty, so a reader can tell a complete list from one that
    // was cut short.
    section.json["more_than_slots"] = scan.full;
    return section;
}

// Lists what the file says, each entry with its line number, without attaching anything. Boards
// and units are kept apart, as they have different address forms.
Section BenchSection(const std::string& file, const sim::BenchConfig& config) {
    Section section{"bench", Json{{"file", file}}, {}};
    section.lines.push_back("bench " + file + ":");
    Json boards = Json::array();
    for (const sim::BoardConfig& board : config.boards) {
        const BoardTypeInfo* type = FindBoardType(board.type);
        // A type missing from the table is shown as a port board, so it still gets a line with its
        // address in hex.
        const BoardKind kind = type != nullptr ? type->kind : BoardKind::Port;
        // The file keeps a card's bus and slot apart, so they are packed as FormatAddress expects:
        // bus 1 and slot 4 become 65540, printed as "1:4".
        const uint32_t address = kind == BoardKind::Pci ? board.bus << 16 | board.slot : board.address;
        const std::string place = FormatAddress(kind, address);
        boards.push_back(Json{{"type", board.type}, {"kind", BoardKindName(kind)}, {"address", place},
                              {"line", board.where.line}});
        section.lines.push_back("  board  type " + std::to_string(board.type) + " (" + BoardKindName(kind) + ") at " +
                                place + "  (line " + std::to_string(board.where.line) + ")");
    }
    Json units = Json::array();
    for (const sim::UnitConfig& unit : config.units) {
        const std::string place = FormatIpv4(unit.address);
        // Holds a reason only when the unit cannot be served. The JSON tells just yes or no in
        // served_by_tool, while the text line carries the reason as well.
        const auto why = SimulatedBench::WhyNotServable(unit.address);
        Json entry{{"type", unit.type}, {"kind", "IoNet"}, {"address", place}, {"line", unit.where.line},
                   {"served_by_tool", !why}};
        std::string line = "  unit   type " + std::to_string(unit.type) + " (IoNet) at " + place + "  (line " +
                           std::to_string(unit.where.line) + ")";
        if (why) line += "; not served by this tool: " + *why;
        units.push_back(entry);
        section.lines.push_back(line);
    }
    if (config.boards.empty() && config.units.empty()) section.lines.push_back("  no boards and no units");
    section.json["boards"] = boards;
    section.json["units"] = units;
    return section;
}

}  // namespace

// Loads the bench, collects the sections, then prints them in one of the two forms. The simulated
// bench has to exist before PciSection runs, as the scan attaches to whatever hardware is in place
// at that moment.
int RunList(const Args& args) {
    Options options("list", Usage, Description);
    options.Flag("json", "print the listing as one JSON object");
    options.Value("bench", "FILE", "scan the simulated cards of a bench file and list its\nboards and units");
    options.Footer(HelpEnd);
    if (const auto done = options.Parse(args)) return *done;
    if (!options.Positional().empty()) return options.Usage("unexpected '" + options.Positional()[0] + "'");

    std::optional<sim::BenchConfig> config;
    if (const auto file = options.Get("bench")) {
        config = LoadBenchFile(*file, "list");
        // Ends before any scan, so a bad file never leads to a listing of the machine's real cards
        // in place of the simulated ones.
        if (!config) return ExitFailed;
    }
    // The simulated hardware the scan runs on, while it lives.
    const std::unique_ptr<SimulatedBench> bench = config ? std::make_unique<SimulatedBench>(*config) : nullptr;

    std::vector<Section> sections;
    // The order in which sections are added is the order of the text and, as Json keeps insertion
    // order, of the JSON keys.
    if (Section ports = PortRangeSection(); !ports.lines.empty()) sections.push_back(std::move(ports));
    sections.push_back(PciSection());
    if (config) sections.push_back(BenchSection(*options.Get("bench"), *config));

    if (options.Has("json")) {
        Json out = Json::object();
        for (const Section& section : sections) out[section.key] = section.json;
        // The key bench is thus there with or without the option, null when no file was given. The
        // key port_ranges, in contrast, is missing when its section was dropped.
        if (!config) out["bench"] = nullptr;
        PrintJson(out);
        return ExitOk;
    }
    for (const Section& section : sections) {
        for (const std::string& line : section.lines) std::printf("%s\n", line.c_str());
    }
    return ExitOk;
}

}  // namespace pelmora::tool
