// pelmora info --type T --address A: who the board is and how it is.
#include <cstdio>

#include "BoardOptions.h"
#include "Commands.h"
#include "Describe.h"
#include "SimulateOptions.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

const char* const Help =
    "usage: pelmora info --type T --address A [--slot N] [--reset] [--simulate | --bench FILE]\n"
    "\n"
    "Attaches the board and prints its firmware version, product identity,\n"
    "status and fault flags by name (network units also their unit version).\n"
    "A board that does not attach is explained by its fault flags.\n"
    "  --reset         reset the board first (ResetBoard)\n";
const char* const HelpEnd = "Exit code 0 when the board attached and shows no fault, 1 otherwise.\n";

}  // namespace

int RunInfo(const Args& args) {
    const Options options(args, {"type", "address", "slot", "bench"}, {"help", "reset", "simulate"});
    if (options.Has("help")) {
        std::printf("%s%s%s\nboard types:\n%s", Help, SimulateHelp, HelpEnd, TypeListText().c_str());
        return ExitOk;
    }
    if (!options.Ok()) return UsageError("info", options.Error());
    if (!options.Positional().empty()) return UsageError("info", "unexpected '" + options.Positional()[0] + "'");
    BoardChoice choice;
    std::string error;
    if (!ParseBoardChoice(options, choice, error)) return UsageError("info", error);

    if (options.Has("simulate") && options.Has("bench")) return UsageError("info", "--simulate and --bench exclude each other");
    bool failed = false;
    const auto bench = StartSimulation(options, choice, "info", failed);
    if (failed) return ExitFailed;
    if (!AttachBoard(choice)) return ExitFailed;
    const int32_t slot = choice.slot;
    if (options.Has("reset")) ResetBoard(slot);

    std::printf("board type %d (%s, %d channels) at %s, slot %d\n", choice.type->typeCode,
                BoardKindName(choice.type->kind), choice.type->channelCount,
                FormatAddress(choice.type->kind, GetBoardAdrs(slot)).c_str(), slot);
    const int32_t version = GetFWVersion(slot);
    std::printf("  firmware version  %d (0x%04X)\n", version, static_cast<unsigned>(version) & 0xFFFF);
    const int32_t product = GetProductID(slot);
    std::printf("  product identity  %d (0x%04X)\n", product, static_cast<unsigned>(product) & 0xFFFF);
    if (choice.type->kind == BoardKind::IoNet) {
        const int32_t unit = GetIoNetVersion(slot);
        std::printf("  unit version      %d (0x%04X)\n", unit, static_cast<unsigned>(unit) & 0xFFFF);
    }
    const int32_t status = GetStatusFlags(slot);
    std::printf("  status flags      0x%04X: %s\n", static_cast<unsigned>(status) & 0xFFFF, StatusNames(status).c_str());
    const uint32_t faults = GetFaultFlags(slot);
    std::printf("  fault flags       0x%02X: %s\n%s", faults, FaultNames(faults).c_str(), FaultAdvice(faults).c_str());
    return faults == 0 ? ExitOk : ExitFailed;
}

}  // namespace pelmora::tool
