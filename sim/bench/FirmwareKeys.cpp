// The keys of a board or unit entry that set up its processor: identity,
// ambient temperatures, channel signals, gage calibration storage, fixed
// answers, status bits, handshake delays and faults.
#include <array>
#include <cmath>
#include <string>

#include "sim/bench/BenchKeys.h"

namespace pelmora::sim {

namespace {

// Reading happens in ReadFirmwareKeys, not from this list, so a key added here must also be read
// there.
constexpr std::string_view Keys[] = {
    "firmware",     "product",         "ambient",     "channel",     "gage_cal",       "gage_cal_writable", "calibrate",
    "diagnostic",   "status_bit5",     "status_low_bits", "ready_delay", "reply_delay", "reset_duration",   "fault",
};

// Upper limit shared by ready_delay, reply_delay and reset_duration.
constexpr int64_t MostStatusReads = 100000000;
constexpr double LowestAmbient = -3276.8;  // tenths of a degree in 16 bits
constexpr double HighestAmbient = 3276.7;
constexpr std::size_t LongestDiagnosticReply = 64;
// Extended functions the board answers itself.
constexpr uint8_t ProductIdFunction = 0x04;
constexpr uint8_t FirmwareVersionFunction = 0x05;
constexpr uint8_t HiSpeedFunction = 0x08;

std::string ChannelRange(const EntryShape& shape) {
    return "type " + std::to_string(shape.type) + " has channels 0 to " + std::to_string(shape.channels - 1);
}

// A channel number key ("0", "15"): digits only, no leading zero, on the board.
std::optional<int> ChannelKey(const toml::key& key, const EntryShape& shape, Problems& problems) {
    const std::string text(key.str());
    // Four digits at most keep std::stoi below from overflowing. Refusing a leading zero gives
    // each channel one spelling, so "5" and "05" cannot both set channel 5.
    const bool digits = !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos &&
                        (text.size() == 1 || text[0] != '0');
    if (!digits) {
        problems.At(PlaceOf(key.source()), "channel key '" + text + "' is neither 'default' nor a channel number");
        return std::nullopt;
    }
    const int channel = std::stoi(text);
    // Channels count from 0: with 16 channels "15" is the last one accepted and "16" is reported.
    if (channel >= shape.channels) {
        problems.At(PlaceOf(key.source()), "channel " + text + " does not exist: " + ChannelRange(shape));
        return std::nullopt;
    }
    return channel;
}

void ReadAmbient(TomlEntry& entry, const EntryShape& shape, FirmwareConfig& fw) {
    const toml::node* node = entry.Take("ambient");
    if (node == nullptr) return;
    Problems& problems = entry.Report();
    if (node->is_number()) {
        if (const auto v = NumberValue(*node, "'ambient'", LowestAmbient, HighestAmbient, false, problems)) fw.ambient = {*v};
        return;
    }
    const toml::array* values = node->as_array();
    if (values == nullptr) {
        problems.At(PlaceOf(*node), "'ambient' must be a number or an array of numbers (degrees per group), not " +
                                        TypeName(*node));
        return;
    }
    if (values->size() != static_cast<std::size_t>(shape.ambientGroups)) {
        std::string count = std::to_string(shape.ambientGroups) + " on type " + std::to_string(shape.type);
        if (shape.ambientGroups < shape.groups) {
            // Type 211: the bytes of its last groups' reads are other commands.
            std::string unread;
            for (int g = shape.ambientGroups; g < shape.groups; ++g) {
                unread += (g == shape.ambientGroups ? "" : g + 1 == shape.groups ? " and " : ", ") + std::to_string(g);
            }
            count += ", whose groups " + unread +
                     " cannot be read: their command bytes are the board's standby commands";
        }
        problems.At(PlaceOf(*node), "'ambient' needs one value per group of eight channels (" + count +
                                        "), not " + std::to_string(values->size()));
        return;
    }
    std::vector<double> out;
    for (std::size_t g = 0; g < values->size(); ++g) {
        const auto v = NumberValue(*values->get(g), "ambient of group " + std::to_string(g), LowestAmbient,
                                   HighestAmbient, false, problems);
        if (v) out.push_back(*v);
    }
    if (out.size() == values->size()) fw.ambient = std::move(out);
}

// Reads 'channel.default' into defaultSignal and numbered channels into the channels map. A bad
// entry is reported and skipped, and the others are still read.
void ReadChannels(TomlEntry& entry, const EntryShape& shape, FirmwareConfig& fw) {
    const toml::table* channels = entry.Table("channel");
    if (channels == nullptr) return;
    Problems& problems = entry.Report();
    for (const auto& [key, node] : *channels) {
        const bool isDefault = key.str() == "default";
        std::optional<int> channel;
        if (!isDefault) {
            channel = ChannelKey(key, shape, problems);
            if (!channel) continue;
        }
        const std::string what = isDefault ? "channel.default" : "channel " + std::string(key.str());
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            problems.At(PlaceOf(node), what + " must be a table such as { raw = 0 }, not " + TypeName(node));
            continue;
        }
        const auto signal = ReadSignal(*table, what, problems);
        if (!signal) continue;
        if (isDefault) {
            fw.defaultSignal = *signal;
        } else {
            // The dereference is valid here: a key other than "default" either gave a channel
            // number or left the loop above.
            fw.channels[*channel] = *signal;
        }
    }
}

// Stores a channel's calibration only when both its value and its word are good; a half-given
// entry never reaches fw.gageCal.
void ReadGageCal(TomlEntry& entry, const EntryShape& shape, FirmwareConfig& fw) {
    const toml::table* cal = entry.Table("gage_cal");
    if (cal == nullptr) return;
    Problems& problems = entry.Report();
    for (const auto& [key, node] : *cal) {
        const auto channel = ChannelKey(key, shape, problems);
        if (!channel) continue;
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            problems.At(PlaceOf(node), "gage_cal." + std::string(key.str()) + " must be a table such as { value = 1.5, word = 120 }");
            continue;
        }
        TomlEntry e(*table, "gage_cal." + std::string(key.str()), problems);
        const auto value = e.Number("value", -1e30, 1e30);
        // The range takes both the signed and the unsigned spelling of a 16-bit word. The cast
        // below keeps the bits, so 65535 is stored as -1 and 40000 as -25536.
        const auto word = e.Integer("word", -32768, 65535);
        // Has is asked rather than the optional, because an empty optional also means a value that
        // Number or Integer has already reported. Testing the optional would report such a key
        // twice.
        if (!e.Has("value")) e.Missing("value");
        if (!e.Has("word")) e.Missing("word");
        constexpr std::string_view vocabulary[] = {"value", "word"};
        // Must follow the reads above, since it reports each key that has not been taken by then.
        e.RefuseUnknown(vocabulary);
        if (value && word) fw.gageCal[*channel] = GageCalConfig{*value, static_cast<int16_t>(*word)};
    }
}

// Word and value are stored together or not at all; the word accepts signed and unsigned spellings
// as in ReadGageCal.
void ReadCalibrate(TomlEntry& entry, FirmwareConfig& fw) {
    const toml::table* table = entry.Table("calibrate");
    if (table == nullptr) return;
    TomlEntry e(*table, "calibrate", entry.Report());
    const auto word = e.Integer("word", -32768, 65535);
    const auto value = e.Number("value", -1e30, 1e30);
    if (!e.Has("word")) e.Missing("word", "what a word-mode calibration answers");
    if (!e.Has("value")) e.Missing("value", "what the other modes answer");
    constexpr std::string_view vocabulary[] = {"word", "value"};
    e.RefuseUnknown(vocabulary);
    if (word && value) fw.calibrate = CalibrateAnswerConfig{static_cast<int16_t>(*word), *value};
}

// Collects replies by extended function number. Each entry is checked on its own, so a bad one
// costs only itself, and its function and reply are both checked before it is dropped.
void ReadDiagnostics(TomlEntry& entry, FirmwareConfig& fw) {
    const toml::array* list = entry.Array("diagnostic");
    if (list == nullptr) return;
    Problems& problems = entry.Report();
    for (const toml::node& node : *list) {
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            problems.At(PlaceOf(node), "a diagnostic entry must be a table such as { function = 0x10, reply = [1, 2] }");
            continue;
        }
        TomlEntry e(*table, "a diagnostic entry", problems);
        const auto function = e.Integer("function", 0, 255, Shown::Hex);
        if (!e.Has("function")) e.Missing("function");
        // This reports the clash but does not leave the entry, so mistakes in its reply are still
        // found in the same pass.
        if (function && (*function == ProductIdFunction || *function == FirmwareVersionFunction ||
                         *function == HiSpeedFunction)) {
            problems.At(e.KeyPlace("function"), "extended function " + ShowInteger(*function, Shown::Hex) +
                                                    " is answered by the board itself (product, firmware, high speed)");
        }
        // The optional tells a refused or missing reply from an empty one: reply = [] gives an
        // empty vector and is accepted.
        std::optional<std::vector<uint8_t>> reply;
        if (const toml::array* bytes = e.Array("reply")) {
            reply.emplace();
            if (bytes->size() > LongestDiagnosticReply) {
                problems.At(PlaceOf(*bytes), "a diagnostic reply holds at most " +
                                                 std::to_string(LongestDiagnosticReply) + " bytes");
                // Resetting the reply also stops the loop below before its first byte, so an
                // overlong array gives one problem instead of one per byte.
                reply.reset();
            }
            for (std::size_t i = 0; reply && i < bytes->size(); ++i) {
                const auto b = IntegerValue(*bytes->get(i), "reply byte " + std::to_string(i), 0, 255, Shown::Hex, problems);
                if (b) reply->push_back(static_cast<uint8_t>(*b));
            }
            // A refused byte was left out, which would shift the bytes after it, so the whole
            // reply is dropped.
            if (reply && reply->size() != bytes->size()) reply.reset();
        } else if (!e.Has("reply")) {
            e.Missing("reply", "its bytes");
        }
        constexpr std::string_view vocabulary[] = {"function", "reply"};
        e.RefuseUnknown(vocabulary);
        if (!function || !reply) continue;
        // The first entry for a function stays and the later one is reported. An entry dropped
        // above does not count as the first.
        if (fw.diagnostics.count(static_cast<int>(*function)) != 0) {
            problems.At(e.KeyPlace("function"), "extended function " + ShowInteger(*function, Shown::Hex) + " is given twice");
            continue;
        }
        fw.diagnostics[static_cast<int>(*function)] = *reply;
    }
}

// Appends the faults in the order of the file. One that ReadFault returns nothing for is left out,
// and reading goes on with the next.
void ReadFaults(TomlEntry& entry, const EntryShape& shape, FirmwareConfig& fw) {
    const toml::array* list = entry.Array("fault");
    if (list == nullptr) return;
    for (const toml::node& node : *list) {
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            entry.Report().At(PlaceOf(node), "a fault must be a table such as { kind = \"slow_reply\", after = 2.0 }");
            continue;
        }
        if (const auto f = ReadFault(*table, shape, entry.Report())) fw.faults.push_back(*f);
    }
}

// Leaves the target as it was when the key was absent or refused. The cast does not check for
// overflow, so the range passed to Integer must fit the type of the field.
template <class T>
void Set(const std::optional<int64_t>& v, T& into) {
    if (v) into = static_cast<T>(*v);
}

}  // namespace

std::span<const std::string_view> FirmwareKeyNames() { return Keys; }

// Each key that is absent or refused leaves its field of fw as it came in, so the values set
// beforehand act as defaults. A problem in one key does not stop the others from being read, so a
// single pass reports the mistakes in all of them. Shown::Hex affects only how numbers look in
// messages.
void ReadFirmwareKeys(TomlEntry& entry, const EntryShape& shape, FirmwareConfig& fw) {
    Set(entry.Integer("firmware", 0, 0xFFFF, Shown::Hex), fw.firmwareVersion);
    // The whole unsigned 16-bit range is accepted and stored in a signed field with the same bits,
    // so 65535 becomes -1.
    if (const auto p = entry.Integer("product", 0, 0xFFFF)) fw.productId = static_cast<int16_t>(*p);
    ReadAmbient(entry, shape, fw);
    ReadChannels(entry, shape, fw);
    ReadGageCal(entry, shape, fw);
    if (const auto w = entry.Boolean("gage_cal_writable")) fw.gageCalWritable = *w;
    ReadCalibrate(entry, fw);
    ReadDiagnostics(entry, fw);
    if (const auto b = entry.Boolean("status_bit5")) fw.statusBit5 = *b;
    Set(entry.Integer("status_low_bits", 0, 0x0F, Shown::Hex), fw.statusLowBits);
    Set(entry.Integer("ready_delay", 0, MostStatusReads), fw.readyDelay);
    Set(entry.Integer("reply_delay", 0, MostStatusReads), fw.replyDelay);
    Set(entry.Integer("reset_duration", 0, MostStatusReads), fw.resetDuration);
    ReadFaults(entry, shape, fw);
}

}  // namespace pelmora::sim
