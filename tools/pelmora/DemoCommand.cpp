// pelmora demo: one simulated board of every kind, attached, reset, set up
// and read through the library's exports, with a table per board and a
// check of every value against what the simulator holds.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pelmora/BenchBoards.h"
#include "tools/pelmora/BenchFile.h"
#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/SimulatedBench.h"
#include "sim/bench/BuiltInBench.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

const char* const Usage = "usage: pelmora demo [--bench FILE]\n";
const char* const Description =
    "Places one simulated board of every kind on the in-process bench (a port\n"
    "board, a 32-channel port board, a PCI card found by scanning, an\n"
    "alternate-command-set board and a two-module network unit on a free\n"
    "loopback address), attaches each with SetBoardAttr, resets it, sets sensor\n"
    "types (the two linearised curves among them), reads every channel with\n"
    "GetAllSensors and the ambient temperature of each group, and prints a\n"
    "table per board.  Exit code 0 only if every board attached and read back\n"
    "what the simulator holds.\n";
const char* const BenchHelp =
    "the boards and units of a bench file instead (see\n"
    "docs/bench-files.md), one slot each in the file's order:\n"
    "boards, then units (on their own loopback addresses).\n"
    "Channels with a moving signal show 'moving' instead of a\n"
    "check; a scheduled fault shows as it comes.";

// Sensor types the demo gives channels 0..5; the rest stay at type 2.  A
// type the board does not take falls back to the second choice, then to 2.
struct Choice {
    int16_t wanted;
    int16_t fallback;
};
// The index is the channel number: channel 0 gets type 26, or 31 if the board does not take 26. A
// pair of equal numbers has no real second choice and drops straight to 2.
const Choice SensorChoices[] = {{26, 31}, {0, 1}, {42, 25}, {43, 31}, {8, 8}, {5, 5}};

int16_t SensorTypeFor(const BoardTypeInfo& type, int channel) {
    if (channel >= static_cast<int>(std::size(SensorChoices))) return 2;
    const Choice& c = SensorChoices[channel];
    // The board type's table is indexed by sensor type, so every number in SensorChoices must lie
    // within it.
    const auto supported = [&](int16_t t) { return (*type.sensorCodes)[static_cast<std::size_t>(t)] != Unsupported; };
    if (supported(c.wanted)) return c.wanted;
    return supported(c.fallback) ? c.fallback : int16_t{2};
}

// The single-byte commands an ambient-temperature byte could be mistaken
// for: on type 211 the bytes of groups 2 and 3 (0x62, 0x63) are also its
// low-power standby commands, and a board cannot tell them apart.
const char* CollidingCommand(const BoardTypeInfo& type, int group) {
    const OpcodeTable& op = *type.opcodes;
    // The group number is merged into the low bits of the command byte, so each group sends a
    // different byte and each must be compared separately. A null result means the byte matches
    // none of the commands below and may be sent.
    const auto byte = static_cast<uint8_t>(op[OpAmbientTemp] | group);
    if (byte == op[OpLowPowerOff]) return "low-power standby off";
    if (byte == op[OpLowPowerOn]) return "low-power standby on";
    if (byte == op[OpReject50Hz]) return "50 Hz rejection";
    if (byte == op[OpExtended]) return "extended";
    return nullptr;
}

// Runs the demo on one board in `slot`; prints its table and returns
// whether everything matched.
bool RunBoard(const AttachableBoard& demo, int32_t slot) {
    // The result is dereferenced at once, so the type must be one the board type list knows.
    const BoardTypeInfo& type = *FindBoardType(demo.type);
    std::printf("== slot %d: type %d, %s\n", slot, demo.type, demo.what.c_str());
    // A board the simulator could not place is not attached at all, but it still counts as failed
    // in the final tally.
    if (!demo.problem.empty()) {
        std::printf("   simulator: %s\n\n", demo.problem.c_str());
        return false;
    }
    if (SetBoardAttr(static_cast<uint32_t>(slot), demo.type, demo.address) != 1) {
        const uint32_t faults = GetFaultFlags(slot);
        std::printf("   did not attach: fault flags 0x%02X %s\n\n", faults, FaultNames(faults).c_str());
        return false;
    }
    ResetBoard(slot);
    const int channels = type.channelCount;
    std::vector<int16_t> sensorTypes(static_cast<std::size_t>(channels));
    for (int ch = 0; ch < channels; ++ch) {
        // The types are kept because the checks below need them twice, to convert the expected
        // count and to look up the sensor code the board should have received.
        sensorTypes[static_cast<std::size_t>(ch)] = SensorTypeFor(type, ch);
        SetSensorType(slot, ch, sensorTypes[static_cast<std::size_t>(ch)]);
    }

    std::vector<double> values(static_cast<std::size_t>(channels));
    std::vector<int16_t> raw(static_cast<std::size_t>(channels));
    // Values and raw counts come from two separate reads. That does no harm to the check, since
    // only channels with a fixed signal are compared.
    GetAllSensors(slot, values.data());
    DiagFunc1(slot, raw.data());

    bool ok = true;
    std::printf("   address %s (GetBoardAdrs 0x%X)\n", FormatAddress(type.kind, GetBoardAdrs(slot)).c_str(),
                GetBoardAdrs(slot));
    std::printf("   channel  sensor type  raw count           value  check\n");
    for (int ch = 0; ch < channels; ++ch) {
        const auto i = static_cast<std::size_t>(ch);
        // The board must also have been told the channel's sensor code.
        sim::BoardFirmware& module = *demo.modules[static_cast<std::size_t>(ch / (channels / static_cast<int>(demo.modules.size())))];
        // Channels are numbered across the whole board, while each module counts from 0. With 16
        // channels on two modules of 8, channel 11 is channel 3 of module 1.
        const int moduleChannel = ch % module.ChannelCount();
        // Compares the code stored in the simulated firmware with the one the type's table gives,
        // which shows that SetSensorType reached the right channel of the right module.
        const bool codeArrived = module.Channel(moduleChannel).sensorCode ==
                                 (*type.sensorCodes)[static_cast<std::size_t>(sensorTypes[i])];
        const sim::SignalConfig& signal = demo.firmware->Signal(ch);
        const char* check = "moving";  // a moving signal has no one count to check against
        if (signal.kind == sim::SignalConfig::Kind::Raw) {
            // The expected value is the library's own conversion of the count the simulator holds,
            // so it can be compared exactly. The check shows that count, sensor type and
            // conversion agree between the calls; it does not judge the conversion curve itself.
            const double expected = DiagFunc0(slot, sensorTypes[i], signal.raw);
            const bool match = raw[i] == signal.raw && values[i] == expected && codeArrived;
            ok = ok && match;
            check = match ? "ok" : "MISMATCH";
        } else if (!codeArrived) {
            // A moving signal has no count to compare, but a sensor code that did not arrive still
            // fails the board.
            ok = false;
            check = "MISMATCH";
        }
        std::printf("   %7d  %11d  %9d  %14.6f  %s\n", ch, sensorTypes[i], raw[i], values[i], check);
    }
    // One ambient temperature belongs to each group of eight channels, so a 32-channel board has
    // groups 0 to 3.
    for (int g = 0; g < channels / 8; ++g) {
        if (const char* other = CollidingCommand(type, g)) {
            std::printf("   ambient temperature, group %d: not read: its command byte 0x%02X is also the %s command "
                        "of type %d\n",
                        g, (*type.opcodes)[OpAmbientTemp] | g, other, demo.type);
            // Skipping a group leaves the board's result untouched, so a type with colliding bytes
            // can still pass.
            continue;
        }
        const double ambient = GetAmbientTemp(slot, g);
        // The held temperature is rounded to tenths before comparing: 23.46 becomes 234.6, then
        // 235, then 23.5.
        const double held = static_cast<double>(std::lround(demo.firmware->Ambient(g) * 10.0)) / 10.0;  // in tenths
        // Tenths have no exact binary form, so a tiny tolerance replaces the exact comparison used
        // for channel values.
        const bool match = std::fabs(ambient - held) < 1e-9;
        ok = ok && match;
        std::printf("   ambient temperature, group %d: %.1f  %s\n", g, ambient, match ? "ok" : "MISMATCH");
    }
    const int32_t version = GetFWVersion(slot);
    const int32_t product = GetProductID(slot);
    const int32_t status = GetStatusFlags(slot);
    const uint32_t faults = GetFaultFlags(slot);
    // Only the low 16 bits of version and product are compared. A bench that sets no product
    // identity is expected to answer with the board's type code. The fault word is read after all
    // the other checks' reads, and any flag in it fails the board even if every value matched.
    ok = ok && static_cast<int16_t>(version) == demo.firmware->firmwareVersion &&
         static_cast<int16_t>(product) == demo.firmware->productId.value_or(demo.type) && faults == 0;
    // The mask keeps a negative number to four hex digits: -1 prints as 0xFFFF and not 0xFFFFFFFF.
    std::printf("   firmware version 0x%04X, product identity %d\n", static_cast<unsigned>(version) & 0xFFFF, product);
    if (type.kind == BoardKind::IoNet) {
        std::printf("   unit version 0x%04X\n", static_cast<unsigned>(GetIoNetVersion(slot)) & 0xFFFF);
    }
    std::printf("   status flags 0x%04X: %s\n", static_cast<unsigned>(status) & 0xFFFF, StatusNames(status).c_str());
    std::printf("   fault flags 0x%02X: %s\n", faults, FaultNames(faults).c_str());
    std::printf("   %s\n\n", ok ? "read back what the simulator holds" : "DID NOT read back what the simulator holds");
    return ok;
}

}  // namespace

int RunDemo(const Args& args) {
    Options options("demo", Usage, Description);
    options.Value("bench", "FILE", BenchHelp);
    if (const auto done = options.Parse(args)) return *done;
    if (!options.Positional().empty()) return options.Usage("takes no arguments besides --bench FILE");
    // Without --bench the built-in bench is used and its units may take any free loopback address;
    // a bench file's units stay at the addresses it gives.
    std::optional<sim::BenchConfig> config = sim::BuiltInBench();
    auto places = SimulatedBench::UnitPlaces::AnyFreeLoopback;
    if (const auto file = options.Get("bench")) {
        config = LoadBenchFile(*file, "demo");
        // LoadBenchFile has already printed the problems, so only the exit code is left to give.
        if (!config) return ExitFailed;
        places = SimulatedBench::UnitPlaces::AsGiven;
    }
    // Declared before the board list, whose entries point into it, so that it is destroyed after
    // the list.
    SimulatedBench bench(*config, places);
    std::vector<AttachableBoard> boards = AttachableBoards(bench);
    constexpr std::size_t Slots = PELMORA_SLOT_COUNT;
    if (boards.size() > Slots) {
        std::printf("the bench has %zu boards and units; the first %zu have a slot\n\n", boards.size(), Slots);
        // Boards beyond the last slot are dropped here, before the total is taken, so they do not
        // turn the exit code into a failure.
        boards.resize(Slots);
    }
    int good = 0;
    int32_t slot = 0;
    // The slot advances after a failed board too, so slot numbers keep matching positions in the
    // list.
    for (const AttachableBoard& demo : boards) good += RunBoard(demo, slot++) ? 1 : 0;
    const int total = static_cast<int>(boards.size());
    std::printf("%d of %d boards attached and read back what the simulator holds\n", good, total);
    return good == total ? ExitOk : ExitFailed;
}

}  // namespace pelmora::tool
