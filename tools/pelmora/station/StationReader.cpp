// The sections of a station file ([station], [[board]] with its
// [board.channel.N] tables, [[output]]), each entry's keys, and the names
// and places that must not be given twice.
#include "tools/pelmora/station/StationReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "sim/bench/TomlEntry.h"
#include "src/convert/SensorTypeTable.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/station/StationNames.h"
#include "pelmora.h"

namespace pelmora::tool::station {

namespace {

using sim::Problems;
using sim::SourcePlace;
using sim::TomlEntry;

constexpr std::string_view Sections[] = {"station", "board", "output"};
constexpr std::string_view StationKeys[] = {"name", "interval", "on_fault", "reset_limit", "bench"};
constexpr std::string_view BoardKeys[] = {"name", "type", "address", "slot", "reset", "net_timeout", "channel"};
constexpr std::string_view ChannelKeys[] = {"name", "sensor_type", "filter", "fail_mode", "unit", "log"};
constexpr std::string_view OutputKeys[] = {"kind", "path", "units_row", "host", "port", "topic_prefix", "qos",
                                           "client_id", "credentials_file", "keep_alive", "queue_limit",
                                           "tls_ca_file", "tls_ca_path", "tls_cert_file", "tls_key_file",
                                           "tls_insecure"};
// An index into OutputKeys: "kind", "path" and "units_row" come before it, 13 keys from it on.
// ReadOutput refuses that whole tail for file outputs, so a new key that files may have goes in
// front of "host" and this number grows with it.
constexpr std::size_t FirstMqttKey = 3;  // OutputKeys from "host" on belong to MQTT outputs
// In seconds, as is the longest pause below.
constexpr int64_t LongestInterval = 86400;
constexpr int64_t LongestResetPause = 3600;
constexpr int64_t HighestNetTimeout = 16777215;  // what a unit keeps at most
constexpr std::size_t LongestUnitLabel = 32;

std::string LineOf(int line) { return "line " + std::to_string(line); }

// Walks the parsed document once and notes problems in the shared `problems` instead of stopping
// at the first, so that one run can report many. Reading goes on after a faulty value, so the
// setup it returns counts only if no problem was noted, which ParseStationText checks. The
// document and `problems` are held by reference and must outlive the reader.
class DocumentReader {
public:
    DocumentReader(const toml::table& document, Problems& found, std::string baseDirectory)
        : root(document), problems(found), directory(std::move(baseDirectory)) {}

    // To be called once per reader: a second call would find the first one's names, slots and
    // addresses already taken.
    StationSetup Read() {
        TomlEntry top(root, "the station file", problems);
        if (const toml::table* s = top.Table("station")) {
            ReadStation(*s);
        } else if (!top.Has("station")) {
            // Reached only when the key is absent; a `station` that is there but yields no table
            // is not called missing.
            top.Missing("station", "a station file starts with [station] and its name");
        }
        if (const toml::array* boards = top.Entries("board")) {
            // as_table() is null for anything but a table, so this relies on Entries yielding
            // arrays of tables only.
            for (const toml::node& entry : *boards) ReadBoard(*entry.as_table());
        }
        if (const toml::array* outputs = top.Entries("output")) {
            for (const toml::node& entry : *outputs) ReadOutput(*entry.as_table());
        }
        top.RefuseUnknown(Sections, "section", "a station file has [station], [[board]] and [[output]]");
        if (station.boards.empty() && !top.Has("board")) top.Missing("board", "a station has at least one [[board]]");
        // Comes after the whole board loop, because a later board may claim a slot by number;
        // placing sooner could give that slot to a board that named none.
        PlaceSlots();
        return station;
    }

private:

    // A name key that must be there and be a good name.
    std::string Name(TomlEntry& entry, std::string_view what) {
        // Each failing path below notes its problem and returns an empty string, which the board
        // and channel readers take as "no name to compare", so a bad name is not also checked for
        // being given twice.
        const toml::node* node = entry.Take("name");
        if (node == nullptr) {
            entry.Missing("name");
            return {};
        }
        const auto* text = node->as_string();
        if (text == nullptr) {
            problems.At(sim::PlaceOf(*node), "'name' must be a string, not " + sim::TypeName(*node));
            return {};
        }
        // NameProblem returns only the end of the sentence: for a board called "oven 1" the
        // message becomes "the board name 'oven 1' holds ' ': a name has letters, ...".
        const std::string problem = NameProblem(text->get());
        if (!problem.empty()) {
            problems.At(sim::PlaceOf(*node), std::string(what) + " name '" + text->get() + "' " + problem);
            return {};
        }
        return text->get();
    }

    void ReadStation(const toml::table& table) {
        TomlEntry entry(table, "[station]", problems);
        station.name = Name(entry, "the station");
        if (const auto seconds = entry.Number("interval", 0.0, LongestInterval, true)) {
            // 0.25 s becomes 250000000 ns. A tiny value such as 1e-10 s rounds to 0 ns, and the
            // maximum below lifts it to 1 ns, so the interval is never zero.
            const auto ns = std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(*seconds));
            station.interval = std::max(ns, std::chrono::nanoseconds(1));
        }
        if (const toml::node* node = entry.Take("on_fault")) {
            const auto* text = node->as_string();
            // A value that is not a string leaves `text` null, fails both comparisons and gets the
            // same message as an unknown word.
            if (text != nullptr && text->get() == "reset") {
                station.onFault = OnFault::Reset;
            } else if (text != nullptr && text->get() == "mark") {
                station.onFault = OnFault::Mark;
            } else {
                problems.At(sim::PlaceOf(*node), "'on_fault' is \"reset\" (reset the board, pausing 1 s, 2 s, 4 s ... "
                                                 "up to reset_limit) or \"mark\" (only mark its sweeps)");
            }
        }
        if (const auto limit = entry.Integer("reset_limit", 1, LongestResetPause)) {
            station.resetLimit = std::chrono::seconds(*limit);
        }
        if (const auto bench = entry.Text("bench")) {
            // A relative path is joined to the station file's directory: with /etc/lab/oven.toml,
            // "sim.toml" becomes "/etc/lab/sim.toml". An absolute or empty path stays as written,
            // as does any path when no directory is known.
            station.bench = bench->empty() || bench->front() == '/' || directory.empty() ? *bench : directory + "/" + *bench;
        }
        entry.RefuseUnknown(StationKeys);
    }

    // The type is read before address, time-out and channels, because it decides how the address
    // is parsed, whether a time-out is allowed and which channel numbers and sensor types exist.
    // When it is unknown, `board.type` stays null and those steps skip or loosen their checks.
    void ReadBoard(const toml::table& table) {
        BoardSetup board;
        board.line = sim::PlaceOf(table).line;
        TomlEntry entry(table, "the [[board]] entry of " + LineOf(board.line), problems);
        board.name = Name(entry, "the board");
        if (!board.name.empty()) {
            // emplace leaves an existing entry alone, so a third board of the same name is also
            // told the line of the first. The maps for slots, columns and addresses work the same
            // way.
            const auto [it, fresh] = boardNames.emplace(board.name, board.line);
            if (!fresh) {
                problems.At(entry.KeyPlace("name"),
                            "board name '" + board.name + "' is given twice (first at " + LineOf(it->second) + ")");
            }
        }
        if (const auto type = entry.Integer("type", 0, INT32_MAX)) {
            // The range given to Integer keeps this cast from losing digits.
            board.type = FindBoardType(static_cast<int32_t>(*type));
            if (board.type == nullptr) {
                problems.At(entry.KeyPlace("type"), "unknown board type " + std::to_string(*type) +
                                                        "; the types are 210-214, 320-323, 430, 431 and 540-543");
            }
        } else if (!entry.Has("type")) {
            entry.Missing("type");
        }
        ReadAddress(entry, board);
        if (const auto slot = entry.Integer("slot", 0, PELMORA_SLOT_COUNT - 1)) {
            board.slot = static_cast<int32_t>(*slot);
            const auto [it, fresh] = slots.emplace(board.slot, board.line);
            if (!fresh) {
                problems.At(entry.KeyPlace("slot"), "slot " + std::to_string(*slot) + " is taken by the board of " +
                                                        LineOf(it->second));
            }
        } else {
            board.slot = -1;  // the next free one, placed at the end
        }
        if (const auto reset = entry.Boolean("reset")) board.resetAtStart = *reset;
        // With an unknown type the kind cannot be judged, so the key then gets only its range
        // check.
        if (entry.Has("net_timeout") && board.type != nullptr && board.type->kind != BoardKind::IoNet) {
            entry.Refuse("net_timeout", "only network units (types 430 and 431) have a time-out");
        } else if (const auto timeout = entry.Integer("net_timeout", 1, HighestNetTimeout)) {
            board.netTimeout = static_cast<int32_t>(*timeout);
        }
        if (const toml::table* channels = entry.Table("channel")) ReadChannels(*channels, board);
        entry.RefuseUnknown(BoardKeys);
        // "a.b" + "c" and "a" + "b.c" would be one CSV column and one name to plot.
        for (const ChannelSetup& c : board.channels) {
            if (board.name.empty() || c.name.empty()) continue;
            const std::string column = board.name + "." + c.name;
            // Two lines are kept: the channel's for the message, the board's to tell a clash
            // between boards from one inside this board.
            const auto [it, fresh] = columns.emplace(column, std::make_pair(c.line, board.line));
            // A name twice in one board is reported as that, once.
            if (!fresh && it->second.second != board.line) {
                problems.At(SourcePlace{c.line, 1}, "board '" + board.name + "' and channel '" + c.name + "' make the name '" +
                                                        column + "' of the channel of " + LineOf(it->second.first) + " again");
            }
        }
        // Kept even when something in it was wrong, so that it still takes its place in the slot
        // count.
        station.boards.push_back(std::move(board));
    }

    void ReadAddress(TomlEntry& entry, BoardSetup& board) {
        const toml::node* node = entry.Take("address");
        if (node == nullptr) {
            entry.Missing("address", "an I/O port, \"bus:slot\" or 0 to scan, or an IPv4 address");
            return;
        }
        // How the text is to be read depends on the board's kind, so without a type there is
        // nothing to parse it as.
        if (board.type == nullptr) return;
        std::string text;
        // Both forms go through the one parser as text. TOML has already turned a hexadecimal
        // integer into a number, so 0x300 arrives as "768".
        if (const auto* integer = node->as_integer()) {
            text = std::to_string(integer->get());
        } else if (const auto* string = node->as_string()) {
            text = string->get();
        } else {
            problems.At(sim::PlaceOf(*node), "'address' must be an integer or a string, not " + sim::TypeName(*node));
            return;
        }
        std::string error;
        const auto address = ParseAddress(board.type->kind, text, error);
        if (!address) {
            problems.At(sim::PlaceOf(*node), error);
            return;
        }
        board.address = *address;
        // Zero on a PCI board asks for a scan and names no place, so several such boards may stand
        // side by side; it is never entered in `addresses`.
        const bool scanned = board.type->kind == BoardKind::Pci && *address == 0;
        if (scanned) return;
        // Alt boards are filed under Port, so an Alt and a Port board at the same address clash.
        // Equal numbers under different kinds otherwise do not: a PCI board and a network unit may
        // share one.
        const auto place = std::make_pair(static_cast<int>(board.type->kind == BoardKind::Alt ? BoardKind::Port
                                                                                               : board.type->kind),
                                          *address);
        const auto [it, fresh] = addresses.emplace(place, board.line);
        if (!fresh) {
            problems.At(sim::PlaceOf(*node), "address " + FormatAddress(board.type->kind, *address) +
                                                 " is taken by the board of " + LineOf(it->second));
        }
    }

    void ReadChannels(const toml::table& table, BoardSetup& board) {
        std::map<std::string, int> names;
        // With an unknown type the numbers are still held to 0 to 31, and the message leaves out
        // "of this type".
        const int16_t count = board.type != nullptr ? board.type->channelCount : 32;
        for (const auto& [key, node] : table) {
            const SourcePlace where = sim::PlaceOf(key.source());
            const auto number = ParseInteger(std::string(key.str()));
            // The key must be spelt just as to_string writes the number. "03" is refused even
            // where it parses as 3; otherwise "3" and "03" would be two tables for one channel.
            if (!number || *number < 0 || *number >= count || std::to_string(*number) != key.str()) {
                problems.At(where, "channel '" + std::string(key.str()) + "' is not a channel number 0 to " +
                                       std::to_string(count - 1) + (board.type != nullptr ? " of this type" : ""));
                continue;
            }
            const auto* channelTable = node.as_table();
            if (channelTable == nullptr) {
                problems.At(where, "channel." + std::string(key.str()) + " must be a table ([board.channel." +
                                       std::string(key.str()) + "] with its name, sensor_type, filter, ...)");
                continue;
            }
            ChannelSetup channel = ReadChannel(*channelTable, board, static_cast<int16_t>(*number));
            if (!channel.name.empty()) {
                // `names` lives for one board only, so two boards may both have a channel "inlet";
                // their columns still differ by the board's name.
                const auto [it, fresh] = names.emplace(channel.name, channel.line);
                if (!fresh) {
                    problems.At(sim::PlaceOf(*channelTable), "channel name '" + channel.name + "' of board '" +
                                                                 board.name + "' is given twice (first at " +
                                                                 LineOf(it->second) + ")");
                }
            }
            board.channels.push_back(std::move(channel));
        }
        // The keys are text, and in text order "10" comes before "2"; the sort restores the number
        // order that BoardSetup promises. No two channels compare equal, since each accepted key
        // stands for a different number.
        std::sort(board.channels.begin(), board.channels.end(),
                  [](const ChannelSetup& a, const ChannelSetup& b) { return a.number < b.number; });
    }

    ChannelSetup ReadChannel(const toml::table& table, const BoardSetup& board, int16_t number) {
        ChannelSetup channel;
        channel.number = number;
        channel.line = sim::PlaceOf(table).line;
        TomlEntry entry(table, "channel " + std::to_string(number) + " of the board of " + LineOf(board.line), problems);
        channel.name = Name(entry, "the channel");
        if (const auto type = entry.Integer("sensor_type", 0, SensorTypeCount - 1)) {
            // Integer has already bounded the index to the known sensor types. A type this board
            // does not support leaves `sensorType` unset; when the board's own type is unknown,
            // the number is taken without this check.
            if (board.type != nullptr && (*board.type->sensorCodes)[static_cast<std::size_t>(*type)] == Unsupported) {
                problems.At(entry.KeyPlace("sensor_type"), "sensor type " + std::to_string(*type) + " is not one that type " +
                                                               std::to_string(board.type->typeCode) + " supports");
            } else {
                channel.sensorType = static_cast<int16_t>(*type);
            }
        }
        if (const auto filter = entry.Integer("filter", 0, 255)) channel.filter = static_cast<int16_t>(*filter);
        if (const auto failMode = entry.Boolean("fail_mode")) channel.failMode = *failMode;
        if (const auto unit = entry.Text("unit")) {
            // The cast matters where char is signed: the bytes of "°" would be negative there and
            // fail the comparison with 0x20. The length below is in bytes, so "°C" takes 3 of the
            // 32.
            const bool printable = std::all_of(unit->begin(), unit->end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x20 && c != ',' && c != '"' && c != 0x7F;
            });
            if (unit->size() > LongestUnitLabel || !printable) {
                problems.At(entry.KeyPlace("unit"), "'unit' is a short label (at most " + std::to_string(LongestUnitLabel) +
                                                        " characters, no comma, quote or control character)");
            } else {
                channel.unit = *unit;
            }
        }
        if (const auto logged = entry.Boolean("log")) channel.logged = *logged;
        entry.RefuseUnknown(ChannelKeys);
        return channel;
    }

    void ReadOutput(const toml::table& table) {
        OutputSetup output;
        output.line = sim::PlaceOf(table).line;
        TomlEntry entry(table, "the [[output]] entry of " + LineOf(output.line), problems);
        // Read first, since it decides which other keys are allowed. Without a known kind only
        // wholly unknown keys can be refused, and the output is not added to the station.
        const auto kind = entry.Text("kind");
        if (!kind) {
            if (!entry.Has("kind")) entry.Missing("kind", "\"sqlite\", \"csv\", \"jsonl\" or \"mqtt\"");
            entry.RefuseUnknown(OutputKeys);
            return;
        }
        static const std::map<std::string, OutputKind, std::less<>> kinds{
            {"csv", OutputKind::Csv}, {"jsonl", OutputKind::JsonLines}, {"sqlite", OutputKind::Sqlite}, {"mqtt", OutputKind::Mqtt}};
        const auto found = kinds.find(*kind);
        if (found == kinds.end()) {
            problems.At(entry.KeyPlace("kind"), "output kind '" + *kind + "' is not one of sqlite, csv, jsonl, mqtt");
            entry.RefuseUnknown(OutputKeys);
            return;
        }
        output.kind = found->second;
        const std::string_view mqttOnly = "it is a setting of \"mqtt\" outputs";
        if (output.kind == OutputKind::Mqtt) {
            entry.Refuse("path", "an MQTT output publishes to a broker (host, port, topic_prefix)");
            entry.Refuse("units_row", "it is a setting of \"csv\" outputs");
            ReadMqtt(entry, output.mqtt);
        } else {
            if (const auto path = entry.Text("path")) {
                output.path = *path;
                // The path is used as written: unlike `bench`, it is not joined to the station
                // file's directory.
                if (path->empty()) problems.At(entry.KeyPlace("path"), "'path' is empty");
            } else if (!entry.Has("path")) {
                entry.Missing("path", "the file to write");
            }
            if (output.kind == OutputKind::Csv) {
                if (const auto row = entry.Boolean("units_row")) output.unitsRow = *row;
            } else {
                entry.Refuse("units_row", "it is a setting of \"csv\" outputs");
            }
            // A broker setting on a file output is refused with its reason, so that it is not
            // silently without effect.
            for (std::string_view key : std::span(OutputKeys).subspan(FirstMqttKey)) entry.Refuse(key, mqttOnly);
        }
        entry.RefuseUnknown(OutputKeys);
        station.outputs.push_back(std::move(output));
    }

    // A key that is absent or not accepted leaves the default from MqttSetup, so an entry with
    // only its kind publishes to localhost, port 1883, under "pelmora".
    void ReadMqtt(TomlEntry& entry, MqttSetup& mqtt) {
        if (const auto host = entry.Text("host")) mqtt.host = *host;
        if (const auto port = entry.Integer("port", 1, 65535)) mqtt.port = static_cast<int>(*port);
        if (const auto prefix = entry.Text("topic_prefix")) {
            // The test for an empty prefix must stand before back() and front(), which are
            // undefined on an empty string. A '/' between levels is fine.
            if (prefix->find_first_of("+#") != std::string::npos || prefix->empty() || prefix->back() == '/' ||
                prefix->front() == '/') {
                problems.At(entry.KeyPlace("topic_prefix"),
                            "'topic_prefix' is topic levels such as \"plant/hall2\": no '+' or '#', no '/' at either end");
            } else {
                mqtt.topicPrefix = *prefix;
            }
        }
        // MQTT's third level, QoS 2, is not accepted.
        if (const auto qos = entry.Integer("qos", 0, 1)) mqtt.qos = static_cast<int>(*qos);
        if (const auto id = entry.Text("client_id")) mqtt.clientId = *id;
        if (const auto file = entry.Text("credentials_file")) mqtt.credentialsFile = *file;
        if (const auto keepAlive = entry.Integer("keep_alive", 5, 3600)) mqtt.keepAlive = static_cast<int>(*keepAlive);
        if (const auto limit = entry.Integer("queue_limit", 1, 10000000)) mqtt.queueLimit = static_cast<std::size_t>(*limit);
        if (const auto ca = entry.Text("tls_ca_file")) mqtt.tlsCaFile = *ca;
        if (const auto path = entry.Text("tls_ca_path")) mqtt.tlsCaPath = *path;
        if (const auto cert = entry.Text("tls_cert_file")) mqtt.tlsCertFile = *cert;
        if (const auto key = entry.Text("tls_key_file")) mqtt.tlsKeyFile = *key;
        if (const auto insecure = entry.Boolean("tls_insecure")) mqtt.tlsInsecure = *insecure;
        // These words are not in OutputKeys; they are named here so that the message can say where
        // user and password belong.
        for (std::string_view secret : {"password", "username", "user"}) {
            entry.Refuse(secret, "user and password come from credentials_file or from PELMORA_MQTT_USERNAME and "
                                 "PELMORA_MQTT_PASSWORD, never from the station file");
        }
        // Comparing the two flags is an exclusive or: both or neither passes, one alone is
        // reported. A key given as "" counts as not given.
        if (mqtt.tlsCertFile.empty() != mqtt.tlsKeyFile.empty()) {
            problems.At(entry.Place(), "'tls_cert_file' and 'tls_key_file' are given together (the client's certificate and its key)");
        }
    }

    // Boards without a slot take the lowest ones no other board has.
    void PlaceSlots() {
        // `next` only moves up, as the slots below it are taken for good. With 0 and 2 given by
        // number, three boards without a slot get 1, 3 and 4, in file order.
        int32_t next = 0;
        for (BoardSetup& board : station.boards) {
            if (board.slot >= 0) continue;
            while (next < PELMORA_SLOT_COUNT && slots.count(next) != 0) ++next;
            if (next >= PELMORA_SLOT_COUNT) {
                // Each board that finds no room gets its own message and keeps the slot -1.
                problems.At(SourcePlace{board.line, 1}, "no slot is left for this board: a station has at most " +
                                                            std::to_string(PELMORA_SLOT_COUNT) + " boards");
                continue;
            }
            board.slot = next;
            // Marks the slot as used, so that the search for the next board steps past it.
            slots.emplace(next, board.line);
        }
    }

    const toml::table& root;
    Problems& problems;
    // What a relative `bench` is joined to; when empty, the path is left alone.
    std::string directory;
    StationSetup station;
    std::map<std::string, int> boardNames;
    std::map<std::string, std::pair<int, int>> columns;  // board.channel: the lines of its channel and board
    // Slot to the line of its board: first those given by number, then those PlaceSlots hands out.
    std::map<int32_t, int> slots;
    // Kind and address to the line of the board; the kind is part of the key because each kind
    // counts its addresses on its own.
    std::map<std::pair<int, uint32_t>, int> addresses;
};

StationParse Refused(const Problems& problems) { return StationParse{std::nullopt, problems.Sorted()}; }

}  // namespace

// The pointers lead into `channels`: they hold only while this setup lives and that vector is not
// changed, and a copy of the setup needs a call of its own.
std::vector<const ChannelSetup*> BoardSetup::Logged() const {
    std::vector<const ChannelSetup*> out;
    for (const ChannelSetup& c : channels) {
        if (c.logged) out.push_back(&c);
    }
    return out;
}

// The same words that ReadOutput accepts for `kind`, so a new kind needs an entry in both places.
const char* OutputKindName(OutputKind kind) {
    switch (kind) {
        case OutputKind::Csv: return "csv";
        case OutputKind::JsonLines: return "jsonl";
        case OutputKind::Sqlite: return "sqlite";
        case OutputKind::Mqtt: return "mqtt";
    }
    return "?";
}

// The result holds either a setup or problems, not both. `name` serves only the messages;
// `directory` is where a relative bench path starts. Being noexcept, it must turn whatever is
// thrown, running out of memory included, into a problem.
StationParse ParseStationText(std::string_view text, std::string_view name, const std::string& directory) noexcept {
    try {
        Problems problems{std::string(name)};
        const auto document = sim::ParseTomlDocument(text, name, problems);
        if (!document) return Refused(problems);
        StationSetup station = DocumentReader(*document, problems, directory).Read();
        // Asked only once the whole document is read, so that its problems are returned together.
        if (problems.Any()) return Refused(problems);
        return StationParse{std::move(station), {}};
    } catch (const std::exception& e) {
        return StationParse{std::nullopt, {sim::BenchProblem{std::string(name), 1, 1, std::string("cannot be read: ") + e.what()}}};
    } catch (...) {
        return StationParse{std::nullopt, {sim::BenchProblem{std::string(name), 1, 1, "cannot be read"}}};
    }
}

StationParse ParseStationFile(const std::string& path) noexcept {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // Taken before the strings of the message are built, since their allocations could
            // overwrite errno.
            const int error = errno;
            return StationParse{std::nullopt, {sim::BenchProblem{path, 1, 1, std::string("cannot read the file: ") + std::strerror(error)}}};
        }
        std::ostringstream text;
        text << in.rdbuf();
        const auto slash = path.rfind('/');
        // "lab/oven.toml" gives "lab" and a bare "oven.toml" gives ".". For "/oven.toml" the slash
        // is at 0, and the minimum length of 1 keeps "/" instead of an empty directory, which
        // would mean that none is known.
        const std::string directory = slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
        return ParseStationText(text.str(), path, directory);
    } catch (...) {
        // ParseStationText lets nothing escape, so this is for what is thrown while reading the
        // file or building its strings.
        return StationParse{std::nullopt, {sim::BenchProblem{path, 1, 1, "cannot read the file"}}};
    }
}

}  // namespace pelmora::tool::station
