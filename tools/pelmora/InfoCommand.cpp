// pelmora info --type T --address A: who the board is and how it is.
#include <cstdio>

#include "tools/pelmora/BoardOptions.h"
#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/JsonFacts.h"
#include "tools/pelmora/LocalBus.h"
#include "tools/pelmora/SimulateOptions.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

const char* const Usage =
    "usage: pelmora info --type T --address A [--slot N] [--no-reset] [--json]\n"
    "                    [--simulate | --bench FILE]\n";
const char* const Description =
    "Attaches the board, resets it (as read does), and prints its firmware\n"
    "version, product identity, status and fault flags by name (network units\n"
    "also their unit version).  The reset is what shows an address where no\n"
    "board answers (ResetFault, ReplyFault): without it (--no-reset) nothing\n"
    "has been asked of the board that it must answer, and the text says so.\n"
    "A board that does not attach is explained by its fault flags.\n";
const char* const HelpEnd = "Exit code 0 when the board attached and shows no fault, 1 otherwise.\n";

// What info tells of an attached board.
struct BoardFacts {
    uint32_t address;
    int32_t version;
    int32_t product;
    int32_t unit;  // network units only
    int32_t status;
    uint32_t faults;
};

// Asks an attached board for its facts; the caller attaches it first and resets it if wanted. The
// address comes from the library, so after a PCI scan it names the card that was found.
BoardFacts Gather(const BoardChoice& choice) {
    const int32_t slot = choice.slot;
    // The braces zero the fields, so unit is 0 for boards other than network units. The printing
    // code tests the kind before it shows unit.
    BoardFacts facts{};
    facts.address = GetBoardAdrs(slot);
    facts.version = GetFWVersion(slot);
    facts.product = GetProductID(slot);
    if (choice.type->kind == BoardKind::IoNet) facts.unit = GetIoNetVersion(slot);
    facts.status = GetStatusFlags(slot);
    // Read last, so the word shows the state after the queries above and not before them.
    facts.faults = GetFaultFlags(slot);
    return facts;
}

// Said of a board that was not reset: attaching a port board checks
// nothing, and its reads give the neutral values of an empty port.
const char* const NotResetNote =
    "not reset (--no-reset): nothing was checked, and an address where no board answers "
    "reads like this too; without --no-reset the reset shows it";

void PrintText(const BoardChoice& choice, const BoardFacts& facts, bool reset) {
    std::printf("board type %d (%s, %d channels) at %s, slot %d\n", choice.type->typeCode,
                BoardKindName(choice.type->kind), choice.type->channelCount,
                FormatAddress(choice.type->kind, facts.address).c_str(), choice.slot);
    // The decimal number keeps its sign while the hex form shows the low 16 bits: -1 prints as "-1
    // (0xFFFF)".
    std::printf("  firmware version  %d (0x%04X)\n", facts.version, static_cast<unsigned>(facts.version) & 0xFFFF);
    std::printf("  product identity  %d (0x%04X)\n", facts.product, static_cast<unsigned>(facts.product) & 0xFFFF);
    if (choice.type->kind == BoardKind::IoNet) {
        std::printf("  unit version      %d (0x%04X)\n", facts.unit, static_cast<unsigned>(facts.unit) & 0xFFFF);
    }
    std::printf("  status flags      0x%04X: %s\n", static_cast<unsigned>(facts.status) & 0xFFFF,
                StatusNames(facts.status).c_str());
    // FaultAdvice ends each of its lines with a newline and is empty without faults, so the format
    // adds none after it.
    std::printf("  fault flags       0x%02X: %s\n%s", facts.faults, FaultNames(facts.faults).c_str(),
                FaultAdvice(facts.faults).c_str());
    if (!reset) std::printf("  %s\n", NotResetNote);
}

// The keys common to both outcomes. The address is left to the caller: after a failed attach only
// the one asked for is known, after a good one the library reports it.
Json BoardJson(const BoardChoice& choice, int32_t attachResult) {
    return Json{{"type", choice.type->typeCode},
                {"kind", BoardKindName(choice.type->kind)},
                {"channels", choice.type->channelCount},
                {"slot", choice.slot},
                {"attached", attachResult == 1},
                {"attach_result", attachResult}};
}

}  // namespace

// Checks the options, starts a simulation if one is asked for, attaches, resets and then reads. A
// failed attach ends the command early with its explanation, so the code after it can count on an
// attached board.
int RunInfo(const Args& args) {
    Options options("info", Usage, Description);
    AddBoardOptions(options);
    options.Flag("no-reset", "do not reset the board after attaching it (then nothing\nis checked: an empty address reads as a quiet board)");
    options.Flag("reset", "reset the board after attaching it (the default)");
    options.Flag("json", "print the facts as one JSON object (flags as numbers and names)");
    AddSimulateOptions(options);
    options.Footer(std::string(HelpEnd) + "\nboard types:\n" + TypeListText());
    if (const auto done = options.Parse(args)) return *done;
    if (!options.Positional().empty()) return options.Usage("unexpected '" + options.Positional()[0] + "'");
    BoardChoice choice;
    std::string error;
    if (!ParseBoardChoice(options, choice, error)) return options.Usage(error);

    if (options.Has("simulate") && options.Has("bench")) return options.Usage("--simulate and --bench exclude each other");
    if (options.Has("reset") && options.Has("no-reset")) return options.Usage("--reset and --no-reset exclude each other");
    // Resetting is the default, so only --no-reset matters here. --reset has no effect beyond
    // being refused together with it.
    const bool reset = !options.Has("no-reset");
    const bool json = options.Has("json");
    bool failed = false;
    // Held until the function returns, as the calls below run on the simulated hardware. A null
    // bench without failed means that the real hardware is used, which the failure text below
    // relies on.
    const auto bench = StartSimulation(options, choice, "info", failed);
    if (failed) return ExitFailed;
    // Only 1 means attached. Other values are passed on as they are to the text or to
    // attach_result.
    const int32_t result = Attach(choice);
    if (result != 1) {
        if (!json) {
            std::fputs(AttachFailureText(choice, result).c_str(), stdout);
            // What this machine's ports and cards say explains a failure on real hardware only;
            // for a simulated board it would mislead.
            if (!bench) std::fputs(MachineLocalBusWhy(*choice.type, choice.address).c_str(), stdout);
            return ExitFailed;
        }
        Json out = BoardJson(choice, result);
        out["address"] = FormatAddress(choice.type->kind, choice.address);
        // The slot's fault word is read although nothing is attached, because it carries the
        // reason for the failure.
        PutFaults(out, GetFaultFlags(choice.slot));
        PrintJson(out);
        return ExitFailed;
    }
    // Must come before Gather. The reset is what makes a silent address show its faults, and read
    // the other way round the facts would miss them.
    if (reset) ResetBoard(choice.slot);

    const BoardFacts facts = Gather(choice);
    if (!json) {
        PrintText(choice, facts, reset);
    } else {
        Json out = BoardJson(choice, result);
        out["reset"] = reset;
        out["address"] = FormatAddress(choice.type->kind, facts.address);
        out["firmware_version"] = facts.version;
        out["product_id"] = facts.product;
        if (choice.type->kind == BoardKind::IoNet) out["unit_version"] = facts.unit;
        PutStatus(out, facts.status);
        PutFaults(out, facts.faults);
        // The same note as in the text, so that a reader of the JSON does not take an unchecked
        // board for a good one.
        if (!reset) out["note"] = NotResetNote;
        PrintJson(out);
    }
    // The fault word alone decides, so status bits do not make the command fail. With --no-reset,
    // success does not show that a board answered.
    return facts.faults == 0 ? ExitOk : ExitFailed;
}

}  // namespace pelmora::tool
