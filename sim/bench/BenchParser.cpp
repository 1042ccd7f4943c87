// The sections of a bench file ([driver], [[board]], [[unit]]), each
// entry's own keys, the places that must not be given twice, and the I/O
// ranges the PCI cards get.
#include "sim/bench/BenchParser.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "sim/bench/BenchKeys.h"
#include "sim/bench/IoRangePlan.h"
#include "sim/bench/Ipv4Text.h"

namespace pelmora::sim {

namespace {

constexpr uint32_t HighestPort = 0xFFFE;  // a port board takes two ports of the 16-bit I/O space
constexpr int64_t HighestBus = 255;
constexpr int64_t HighestSlot = 31;
constexpr int64_t HighestFunction = 7;
// The limit holds for each section by itself, so 256 boards and 256 units together are accepted.
constexpr std::size_t MostEntries = 256;

constexpr std::string_view Sections[] = {"driver", "board", "unit"};
constexpr std::string_view DriverKeys[] = {"installed", "refuse_transfers", "refuse_registrations"};

std::string TypeList() { return "the types are 210-214, 320-323, 430, 431 and 540-543"; }

// Joins an entry's own keys with the shared processor keys. The result holds views, not copies, so
// the words passed in must outlive it; string literals do.
std::vector<std::string_view> Vocabulary(std::initializer_list<std::string_view> own) {
    std::vector<std::string_view> words(own);
    for (std::string_view k : FirmwareKeyNames()) words.push_back(k);
    return words;
}

std::string LineOf(const SourcePlace& where) { return "line " + std::to_string(where.line); }

// Builds one BenchConfig from one parsed document. Trouble goes into `problems` and reading
// carries on, so a single pass can report many mistakes; the caller must look at `problems` before
// using the result. Use a reader once, since boards, units and taken places pile up in its
// members.
class DocumentReader {
public:
    DocumentReader(const toml::table& document, Problems& found) : root(document), problems(found) {}

    BenchConfig Read() {
        TomlEntry top(root, "the bench file", problems);
        if (const toml::table* driver = top.Table("driver")) ReadDriver(*driver);
        ForEachEntry(top, "board", [this](const toml::table& t) { ReadBoard(t); });
        ForEachEntry(top, "unit", [this](const toml::table& t) { ReadUnit(t); });
        top.RefuseUnknown(Sections, "section", "a bench file has [driver], [[board]] and [[unit]]");
        // Must come after all boards are read, because a port board late in the file can still
        // block a range for a card listed earlier.
        PlanPciRanges();
        return bench;
    }

private:
    // Calls `read` for each table of the section in file order. An absent section is fine and does
    // nothing; one over the limit gives a single problem and none of its entries is read.
    template <class F>
    void ForEachEntry(TomlEntry& top, std::string_view section, F read) {
        const toml::array* entries = top.Entries(section);
        if (entries == nullptr) return;
        if (entries->size() > MostEntries) {
            problems.At(PlaceOf(*entries), "a bench holds at most " + std::to_string(MostEntries) + " [[" +
                                            std::string(section) + "]] entries");
            return;
        }
        // The dereference relies on Entries handing back arrays of tables only, as as_table gives
        // null for other nodes.
        for (const toml::node& entry : *entries) read(*entry.as_table());
    }

    void ReadDriver(const toml::table& table) {
        TomlEntry entry(table, "[driver]", problems);
        // An absent key leaves the DriverConfig default: installed, and refusing nothing.
        if (const auto b = entry.Boolean("installed")) bench.driver.installed = *b;
        if (const auto b = entry.Boolean("refuse_transfers")) bench.driver.refuseTransfers = *b;
        if (const auto b = entry.Boolean("refuse_registrations")) bench.driver.refuseRegistrations = *b;
        entry.RefuseUnknown(DriverKeys);
    }

    // The type of an entry and what follows from it, or nothing (reported).
    std::optional<EntryShape> ReadType(TomlEntry& entry, bool wantUnit) {
        // The upper bound 0x7FFF is the largest int16_t, so the narrowing to `code` below cannot
        // change the value.
        const auto type = entry.Integer("type", 0, 0x7FFF);
        // Tells an absent key from a present one with an unusable value; only the first gets the
        // list of types from here.
        if (!entry.Has("type")) {
            entry.Missing("type", TypeList());
            return std::nullopt;
        }
        if (!type) return std::nullopt;
        const auto code = static_cast<int16_t>(*type);
        const std::optional<BenchKind> kind = KindOfType(code);
        const SourcePlace at = PlaceOf(*entry.Take("type"));
        if (!kind) {
            problems.At(at, "type " + std::to_string(*type) + " is not a board type (" + TypeList() + ")");
            return std::nullopt;
        }
        // Holds when the type and the section disagree. A unit's type under [[board]] gives false
        // != true, and the message points to [[unit]].
        if (wantUnit != (*kind == BenchKind::Unit)) {
            const char* article = *kind == BenchKind::Alternate ? "an " : "a ";
            problems.At(at, "type " + std::to_string(*type) + " is " + article + KindName(*kind) + ": describe it under " +
                                (wantUnit ? "[[board]]" : "[[unit]]"));
            return std::nullopt;
        }
        const int channels = ChannelsOfType(code);
        // Eight channels make a group, so 16 channels give 2 groups.
        return EntryShape{code, *kind, channels, channels / 8, AmbientGroupsOfType(code), ModulesOfType(code)};
    }

    void ReadBoard(const toml::table& table) {
        TomlEntry entry(table, "a [[board]] entry", problems);
        const auto vocabulary = Vocabulary({"type", "address", "bus", "slot", "function", "subsystem_vendor", "subsystem_id"});
        const std::optional<EntryShape> shape = ReadType(entry, false);
        if (!shape) {
            for (std::string_view k : vocabulary) entry.Take(k);  // nothing to check them against
            // Even without a usable type, unknown keys are looked for, so a misspelt key shows up
            // along with the bad type.
            entry.RefuseUnknown(vocabulary);
            return;
        }
        BoardConfig board;
        board.type = shape->type;
        board.where = entry.Place();
        // Tells whether the board has a usable place of its own. When it turns false the other
        // keys are still read for their problems, but the board is not kept.
        bool placed = true;
        if (shape->kind == BenchKind::Pci) {
            const char* why = "a PCI card sits at a bus and slot (an application that attaches with address 0 finds it by scanning)";
            entry.Refuse("address", why);
            const auto bus = entry.Integer("bus", 0, HighestBus);
            const auto slot = entry.Integer("slot", 0, HighestSlot);
            const auto function = entry.Integer("function", 0, HighestFunction);
            if (!entry.Has("bus")) entry.Missing("bus", why);
            if (!entry.Has("slot")) entry.Missing("slot", why);
            if (const auto v = entry.Integer("subsystem_vendor", 0, 0xFFFF, Shown::Hex)) board.subsystemVendor = static_cast<uint16_t>(*v);
            if (const auto v = entry.Integer("subsystem_id", 0, 0xFFFF)) board.subsystemId = static_cast<uint16_t>(*v);
            // The function may be left out and is then 0, but one that is present and invalid
            // spoils the place: `function` is empty while Has is true, so the whole condition is
            // false.
            placed = bus && slot && (function || !entry.Has("function"));
            if (placed) {
                board.bus = static_cast<uint32_t>(*bus);
                board.slot = static_cast<uint32_t>(*slot);
                board.function = static_cast<uint32_t>(function.value_or(0));
                // Claimed only once bus, slot and function are all known, so a half-read place
                // cannot clash with another card.
                placed = TakePciPlace(board, entry.KeyPlace("bus"));
            }
        } else {
            const char* why = "a board on I/O ports has an 'address' (its data port)";
            // Keys that only a PCI card has get a message with the reason here, rather than being
            // passed over as part of the shared vocabulary.
            for (std::string_view k : {"bus", "slot", "function", "subsystem_vendor", "subsystem_id"}) entry.Refuse(k, why);
            const auto address = entry.Integer("address", 0, HighestPort, Shown::Hex);
            if (!entry.Has("address")) entry.Missing("address", "the data port, such as 0x300");
            placed = address.has_value();
            if (placed) {
                board.address = static_cast<uint32_t>(*address);
                placed = TakePorts(board, entry.KeyPlace("address"));
            }
        }
        ReadFirmwareKeys(entry, *shape, board.firmware);
        entry.RefuseUnknown(vocabulary);
        // Leaving out an unplaced board keeps PlanPciRanges from working with an address or slot
        // that was never set.
        if (placed) bench.boards.push_back(std::move(board));
    }

    void ReadUnit(const toml::table& table) {
        TomlEntry entry(table, "a [[unit]] entry", problems);
        const auto vocabulary = Vocabulary({"type", "address", "version"});
        const std::optional<EntryShape> shape = ReadType(entry, true);
        if (!shape) {
            for (std::string_view k : vocabulary) entry.Take(k);
            entry.RefuseUnknown(vocabulary);
            return;
        }
        UnitConfig unit;
        unit.type = shape->type;
        unit.where = entry.Place();
        // Starts false, unlike for a board: only an address that parses, is usable and is not yet
        // taken makes it true.
        bool placed = false;
        if (const auto text = entry.Text("address")) {
            const auto address = ParseIpv4Text(*text);
            // The key exists here because Text gave a value, so the pointer from get is not null.
            const SourcePlace at = PlaceOf(*table.get("address"));
            if (!address) {
                problems.At(at, "'" + *text + "' is not a dotted IPv4 address such as \"127.0.0.2\"");
            } else if (*address == 0 || *address == 0xFFFFFFFFu) {
                problems.At(at, "'" + *text + "' is not the address of a host");
            } else {
                unit.address = *address;
                placed = TakeUnitAddress(unit, *text, at);
            }
        } else if (!entry.Has("address")) {
            // Text also gives nothing for a value of the wrong type, hence the Has test: this
            // message is for an absent key alone.
            entry.Missing("address", "an IPv4 address such as \"127.0.0.2\"");
        }
        if (const auto v = entry.Integer("version", 0, 0xFFFF, Shown::Hex)) unit.version = static_cast<uint16_t>(*v);
        ReadFirmwareKeys(entry, *shape, unit.firmware);
        entry.RefuseUnknown(vocabulary);
        if (placed) bench.units.push_back(std::move(unit));
    }

    // Two boards on I/O ports must not share a port.
    bool TakePorts(const BoardConfig& board, SourcePlace at) {
        for (const auto& [first, where] : ports) {
            // Each board covers its address and the next one. With a board at 0x300, an address of
            // 0x302 passes since it is above 0x301, while 0x301 and 0x2FF each share one port and
            // fall through to a problem.
            if (board.address + 1 < first || board.address > first + 1) continue;
            if (board.address == first) {
                problems.At(at, "address " + ShowInteger(board.address, Shown::Hex) + " is already taken by the board at " +
                                    LineOf(where));
            } else {
                problems.At(at, "the ports of address " + ShowInteger(board.address, Shown::Hex) +
                                    " overlap those of the board at " + LineOf(where) + " (" +
                                    ShowInteger(first, Shown::Hex) + " and " + ShowInteger(first + 1, Shown::Hex) + ")");
            }
            return false;
        }
        // Ports are claimed only on success, so a refused board does not cause further clashes.
        // The place kept is that of the entry, for later messages to point back to.
        ports.emplace(board.address, board.where);
        return true;
    }

    bool TakePciPlace(const BoardConfig& card, SourcePlace at) {
        // The function is part of the key, so cards may share a bus and slot if their functions
        // differ.
        const auto key = std::tuple{card.bus, card.slot, card.function};
        if (const auto it = pciPlaces.find(key); it != pciPlaces.end()) {
            problems.At(at, "bus " + std::to_string(card.bus) + " slot " + std::to_string(card.slot) +
                                (card.function != 0 ? " function " + std::to_string(card.function) : "") +
                                " is already taken by the card at " + LineOf(it->second));
            return false;
        }
        pciPlaces.emplace(key, card.where);
        return true;
    }

    bool TakeUnitAddress(const UnitConfig& unit, const std::string& text, SourcePlace at) {
        // Compared as numbers, not as text, so the way an address is written does not matter; the
        // text serves only the message.
        if (const auto it = unitAddresses.find(unit.address); it != unitAddresses.end()) {
            problems.At(at, "address " + text + " is already taken by the unit at " + LineOf(it->second));
            return false;
        }
        unitAddresses.emplace(unit.address, unit.where);
        return true;
    }

    void PlanPciRanges() {
        // The result is the index of a card that found no range, or empty when all is well, so at
        // most one such problem is reported. The index refers to `bench.boards` as it stands,
        // which must not be reordered in between.
        const std::optional<std::size_t> stuck = PlanIoRanges(bench.boards);
        if (stuck) {
            problems.At(bench.boards[*stuck].where,
                        "no I/O range is left for this PCI card: the port boards take the ports it could have");
        }
    }

    // The document and the problem list are borrowed and must outlive the reader.
    const toml::table& root;
    Problems& problems;
    BenchConfig bench;
    // These three maps hold the places taken so far, each with the entry that took it; `ports` is
    // keyed by the first of a board's two ports.
    std::map<uint32_t, SourcePlace> ports;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, SourcePlace> pciPlaces;
    std::map<uint32_t, SourcePlace> unitAddresses;
};

// A refused parse carries no bench, only the problems in sorted order, since they are found
// section by section.
BenchParse Refused(const Problems& problems) { return BenchParse{std::nullopt, problems.Sorted()}; }

}  // namespace

BenchParse ParseBenchText(std::string_view text, std::string_view name) noexcept {
    try {
        Problems problems{std::string(name)};
        const auto document = ParseTomlDocument(text, name, problems);
        // Text that is not valid TOML stops here, as there is no document for the reader to walk.
        if (!document) return Refused(problems);
        BenchConfig bench = DocumentReader(*document, problems).Read();
        // Asked only after the whole document was read, so the user sees the problems of all
        // sections at once. A bench with even one problem is not returned.
        if (problems.Any()) return Refused(problems);
        bench.name = std::string(name);
        return BenchParse{std::move(bench), {}};
    } catch (const std::exception& e) {
        return BenchParse{std::nullopt, {BenchProblem{std::string(name), 1, 1, std::string("cannot be read: ") + e.what()}}};
    } catch (...) {
        return BenchParse{std::nullopt, {BenchProblem{std::string(name), 1, 1, "cannot be read"}}};
    }
}

// Reads the whole file into memory and hands it to ParseBenchText with the path as the bench's
// name. Failures to open or read come back as a problem in the same form as parse errors, with the
// system's error text.
BenchParse ParseBenchFile(const std::string& path) noexcept {
    const auto unreadable = [&](int error) {
        return BenchParse{std::nullopt, {BenchProblem{path, 1, 1, std::string("cannot read the file: ") + std::strerror(error)}}};
    };
    try {
        // Binary mode passes the bytes on unchanged, with no line-end translation on platforms
        // that have it.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return unreadable(errno);
        std::string text;
        std::array<char, 4096> chunk{};
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) text.append(chunk.data(), n);
        // The loop ends alike at the end of the file and on an error, so ferror decides which it
        // was. Both it and errno are read before fclose, which ends the use of `file` and may
        // overwrite errno.
        const bool failed = std::ferror(file) != 0;
        const int error = errno;
        std::fclose(file);
        if (failed) return unreadable(error);
        return ParseBenchText(text, path);
    } catch (...) {
        // ParseBenchText does not throw, so what lands here comes from building strings, and
        // running out of memory is the fitting report.
        return unreadable(ENOMEM);
    }
}

}  // namespace pelmora::sim
