// pelmora doctor: what a bug report about boards on this machine needs:
// the library in the tool, the shared library programs here would load,
// the process's bitness, the kernel driver, raw sockets for the echo
// probe, the bench files in play, and for the boards asked about their
// attach result and fault word with what to do about each fault.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/pelmora/BenchBoards.h"
#include "tools/pelmora/BoardOptions.h"
#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/JsonFacts.h"
#include "tools/pelmora/LoaderSearch.h"
#include "tools/pelmora/LocalBus.h"
#include "tools/pelmora/SimulateOptions.h"
#include "tools/pelmora/ToolPlatform.h"
#include "tools/pelmora/Versions.h"
#include "sim/bench/BenchParser.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

const char* const Usage =
    "usage: pelmora doctor [--json] [--type T --address A [--slot N]] [--reset]\n"
    "                      [--simulate | --bench FILE]\n";
const char* const Description =
    "Prints what a report of a problem with boards on this machine needs: the\n"
    "library version built into the tool, which libpelmora shared library a\n"
    "program here would load (from the loader's search, LD_LIBRARY_PATH\n"
    "included), the process's bitness, whether a kernel driver is reachable,\n"
    "whether raw sockets are allowed (for 'pelmora ping'), the bench files in\n"
    "use (PELMORA_BENCH for the simulated library, --bench here), and for the\n"
    "board of --type and --address, or else every board and unit of --bench,\n"
    "its attach result and fault flags with what to do about each.\n";
const char* const HelpEnd = "Exit code 0 (2 for a bad command line): the findings are the output.\n";

// The keys path, file and version are there in each answer, null where nothing is known, so a
// reader need not test for them. The key error is added only when no path was found.
Json LibraryJson(const LoaderAnswer& answer) {
    Json out{{"name", SharedLibraryName}};
    out["path"] = answer.path ? Json(*answer.path) : Json(nullptr);
    out["file"] = answer.file.empty() ? Json(nullptr) : Json(answer.file);
    out["version"] = answer.version.empty() ? Json(nullptr) : Json(answer.version);
    if (!answer.path) out["error"] = answer.error;
    return out;
}

// The text form of the same answer, without a final newline. When no library was found, the
// loader's own message is followed by what to do.
std::string LibraryText(const LoaderAnswer& answer) {
    std::string text = SharedLibraryName;
    if (!answer.path) {
        text += ": none; the loader says: ";
        text += answer.error;
        text += " (install the package libpelmora1, or add its directory to LD_LIBRARY_PATH)";
        return text;
    }
    text += ": ";
    text += *answer.path;
    // The file is shown in parentheses only when it differs from the path, so the same name is not
    // printed twice.
    if (!answer.file.empty() && answer.file != *answer.path) {
        text += " (";
        text += answer.file;
        text += ")";
    }
    if (!answer.version.empty()) text += ", version " + answer.version;
    return text;
}

// Whether the kernel driver's device opens, asked before any simulated
// bench plugs its own device in.
bool KernelDriverReachable() {
    platform::DriverDevice& device = ToolPlatform().Driver();
    platform::DriverDevice::Handle handle = 0;
    if (!device.Open(handle)) return false;
    // Only whether the device opens is of interest. The handle is closed at once, so nothing of
    // this check is still open when boards are attached later.
    device.Close(handle);
    return true;
}

// Used as the reason in both the JSON and the text output whenever the device did not open.
const char* const NoDriverWhy =
    "this build of the library has no kernel driver for the local-bus boards (there is "
    "none on this system): attaching a port board, PCI card or alternate-set board gives OpenFault "
    "(0x08). Network units need none. Simulated boards: --simulate, --bench FILE, or the "
    "simulated library libpelmora-sim with PELMORA_BENCH";

// Whether the echo probe's raw ICMP socket, or else the system's echo
// service for other users, can be had.
bool SocketAllowed(platform::SocketKind kind) {
    // The layer is a local object, so it is still in use while the socket is opened. The && asks
    // for the socket only after the layer reports that it started.
    platform::SocketLayerUse layer(ToolPlatform());
    return layer.Grant().started && ToolPlatform().OpenSocket(kind) != nullptr;
}

// A bench file read: its problems, or its bench.
struct BenchCheck {
    // The fields together tell three cases apart: no file means no bench in play, a file with a
    // bench is good, and a file without one is bad, with the reasons in problems.
    std::optional<std::string> file;
    std::vector<std::string> problems;
    std::optional<sim::BenchConfig> bench;  // a good file's
};

// Reads the file at most once and starts nothing. The result serves both the report and, for
// --bench, the simulation, so both rest on the same reading of the file.
BenchCheck CheckBench(const std::optional<std::string>& file) {
    BenchCheck check{file, {}, std::nullopt};
    if (!file) return check;
    sim::BenchParse parse = sim::ParseBenchFile(*file);
    for (const sim::BenchProblem& p : parse.problems) check.problems.push_back(p.Text());
    // The configuration is moved out only after Ok(), so the presence of bench can stand for
    // "good" everywhere else.
    if (parse.Ok()) check.bench = std::move(*parse.bench);
    return check;
}

// Gives null when no file was named. Otherwise "good" tells which keys follow: the counts of
// boards and units, or the list of problems.
Json BenchJson(const BenchCheck& check) {
    if (!check.file) return Json(nullptr);
    Json out{{"file", *check.file}, {"good", check.bench.has_value()}};
    if (check.bench) {
        out["boards"] = check.bench->boards.size();
        out["units"] = check.bench->units.size();
    } else {
        out["problems"] = check.problems;
    }
    return out;
}

// The words for a file that was not named come from the caller, because an unset environment
// variable and a missing option mean different things.
std::string BenchText(const BenchCheck& check, const char* unset) {
    if (!check.file) return unset;
    std::string text = *check.file;
    if (check.bench) {
        const std::size_t boards = check.bench->boards.size();
        const std::size_t units = check.bench->units.size();
        text += ": good, ";
        text += std::to_string(boards);
        text += boards == 1 ? " board and " : " boards and ";
        text += std::to_string(units);
        text += units == 1 ? " unit" : " units";
        return text;
    }
    text += ": bad, ";
    text += std::to_string(check.problems.size());
    text += check.problems.size() == 1 ? " problem:" : " problems:";
    for (const std::string& p : check.problems) {
        // Each problem goes on a line of its own, indented to sit below the line the caller has
        // begun; the caller adds the final newline.
        text += "\n      ";
        text += p;
    }
    return text;
}

// A board to attach and what came of it.
struct BoardCheck {
    int32_t slot;
    const BoardTypeInfo* type;
    uint32_t address;
    std::string what;
    std::string problem;  // not attached because the simulator could not place it
    // This and the two fields below keep their zeros when problem is set, as no attach is tried
    // then. The printing functions therefore look at problem first.
    int32_t result = 0;
    uint32_t faults = 0;
    uint32_t foundAt = 0;  // GetBoardAdrs once attached
};

// The address as asked for: PCI address 0 is a scan.
std::string PlaceText(const BoardCheck& board) {
    // Only PCI gives 0 this meaning. A port board at 0 goes through FormatAddress and prints as
    // "0x0".
    if (board.type->kind == BoardKind::Pci && board.address == 0) return "0 (scan)";
    return FormatAddress(board.type->kind, board.address);
}

// Fills in the outcome of one board in a fixed order: attach, reset if asked for, then the fault
// word. Reading the faults before the reset would miss what the reset brings to light, such as a
// board that does not answer.
void AttachAndCheck(BoardCheck& board, bool reset) {
    if (!board.problem.empty()) return;
    board.result = Attach(BoardChoice{board.type, board.address, board.slot});
    if (board.result == 1 && reset) ResetBoard(board.slot);
    // Read after a failed attach too, since the flags are what explains the failure.
    board.faults = GetFaultFlags(board.slot);
    // After a scan this is the only place that tells which card was taken, because the address
    // asked for was 0.
    if (board.result == 1) board.foundAt = GetBoardAdrs(board.slot);
}

// The first keys describe what was asked for. A board the simulator could not place gets "problem"
// and none of the attach or fault keys; the others get their result and fault word.
Json BoardJson(const BoardCheck& board) {
    Json out{{"slot", board.slot},
             {"type", board.type->typeCode},
             {"kind", BoardKindName(board.type->kind)},
             {"address", PlaceText(board)}};
    if (!board.what.empty()) out["what"] = board.what;
    if (!board.problem.empty()) {
        out["problem"] = board.problem;
        return out;
    }
    out["attach_result"] = board.result;
    out["attached"] = board.result == 1;
    // Left out when the attach failed, as foundAt would still be 0 and read like a real address.
    if (board.result == 1) out["board_address"] = FormatAddress(board.type->kind, board.foundAt);
    PutFaults(out, board.faults);
    return out;
}

// Prints the same findings as BoardJson, as one line and then one line of advice per fault. The
// description from the bench is preferred to the plain kind name.
void PrintBoard(const BoardCheck& board) {
    std::printf("  slot %d: type %d (%s) at %s: ", board.slot, board.type->typeCode,
                board.what.empty() ? BoardKindName(board.type->kind) : board.what.c_str(),
                PlaceText(board).c_str());
    if (!board.problem.empty()) {
        std::printf("not placed: %s\n", board.problem.c_str());
        return;
    }
    if (board.result == 1) {
        std::printf("attached at %s (SetBoardAttr gave 1)", FormatAddress(board.type->kind, board.foundAt).c_str());
    } else {
        std::printf("not attached (SetBoardAttr gave %d)", board.result);
    }
    std::printf("; fault flags 0x%02X: %s\n", board.faults, FaultNames(board.faults).c_str());
    for (const auto& [name, advice] : FaultAdviceList(board.faults)) {
        std::printf("    %s: %s\n", name.c_str(), advice.c_str());
    }
    // Given the address as asked for, because a failed attach leaves no address found. The text is
    // written as it comes, with no newline added.
    if (board.result != 1) std::fputs(HolderText(board.slot, *board.type, board.address).c_str(), stdout);
}

}  // namespace

// Checks the command line, gathers the facts about the machine, then attaches the boards, and
// prints only when everything is known. JSON and text are thus two views of the same findings.
// Faults and failed attaches do not change the exit code.
int RunDoctor(const Args& args) {
    Options options("doctor", Usage, Description);
    options.Flag("json", "print the findings as one JSON object");
    AddBoardOptions(options);
    options.Flag("reset", "reset each board after attaching it (ResetBoard): a board\nthat does not answer shows it", "board");
    AddSimulateOptions(options);
    options.Footer(std::string(HelpEnd) + "\nboard types:\n" + TypeListText());
    // A value from Parse is the exit code to end with at once; without one the command goes on.
    if (const auto done = options.Parse(args)) return *done;
    if (!options.Positional().empty()) return options.Usage("unexpected '" + options.Positional()[0] + "'");
    // Either option counts, so that one given without the other is passed to ParseBoardChoice
    // instead of being ignored.
    const bool named = options.Has("type") || options.Has("address");
    BoardChoice choice;
    std::string error;
    if (named && !ParseBoardChoice(options, choice, error)) return options.Usage(error);
    if (options.Has("simulate") && options.Has("bench")) return options.Usage("--simulate and --bench exclude each other");
    // Without a named board there is nothing that says which board to simulate. A bench file
    // brings its own boards, so --bench has no such need.
    if (options.Has("simulate") && !named) return options.Usage("--simulate needs --type and --address");

    const std::string version = BuiltInLibraryVersion();
    const LoaderAnswer library = FindSharedLibrary(SharedLibraryName);
    // The size of a pointer in this process, not of the system: 8 bytes give 64, 4 bytes give 32.
    const int bits = static_cast<int>(sizeof(void*) * 8);
    const bool driver = KernelDriverReachable();
    const bool raw = SocketAllowed(platform::SocketKind::RawIcmp);
    // The echo service is tried only when the raw socket is refused. False here can therefore mean
    // that it was not needed; whether the probe can run is raw || service.
    const bool service = !raw && SocketAllowed(platform::SocketKind::EchoService);
    const char* const env = std::getenv("PELMORA_BENCH");
    // An empty variable counts as unset. The bench it names is only read and reported; the boards
    // attached below come from the options alone.
    const BenchCheck envBench = CheckBench(env != nullptr && *env != '\0' ? std::optional<std::string>(env) : std::nullopt);
    const BenchCheck optionBench = CheckBench(options.Get("bench"));

    // The boards: the one named, or every one of a good --bench (simulated
    // from the bench read above).
    std::vector<BoardCheck> boards;
    // Declared outside the block so that the simulated hardware lives on while the boards are
    // attached and printed.
    std::unique_ptr<SimulatedBench> bench;
    // A --bench file with problems leaves the list empty. Going on would attach a named board to
    // the machine's real hardware although a simulated one was asked for.
    if (!optionBench.file || optionBench.bench) {
        bool failed = false;
        // A copy is handed to StartSimulation, and the entry below is filled from that copy, so
        // the slot, type and address attached are the ones the simulation ended up with.
        BoardChoice attached = choice;
        if (optionBench.bench) {
            // Started from the configuration already parsed, not from the file again, so the board
            // counts reported match what is simulated.
            bench = StartBench(*optionBench.bench, "doctor");
        } else if (named) {
            bench = StartSimulation(options, attached, "doctor", failed);
        }
        // A named board takes precedence: with --bench it alone is attached, on that bench.
        // Without a name, every board and unit of the bench is taken, as far as the slots reach.
        if (named && !failed) {
            boards.push_back({attached.slot, attached.type, attached.address, "", "", 0, 0});
        } else if (bench) {
            int32_t slot = 0;
            for (const AttachableBoard& b : AttachableBoards(*bench)) {
                // Slots are handed out from 0 in list order, and a board that could not be placed
                // uses one too. Boards beyond the last slot are left out of the report.
                if (slot >= PELMORA_SLOT_COUNT) break;
                boards.push_back({slot++, FindBoardType(b.type), b.address, b.what, b.problem, 0, 0});
            }
        }
    }
    // All boards are attached before the first is printed, so each one is checked with the earlier
    // ones still holding their slots.
    for (BoardCheck& board : boards) AttachAndCheck(board, options.Has("reset"));

    const std::string rawText =
        raw       ? "allowed: 'pelmora ping' and the library's echo probe can open their raw ICMP socket"
        : service ? "not allowed, but the echo probe ('pelmora ping') uses the system's echo service instead "
                    "(an ICMP datagram socket, allowed by net.ipv4.ping_group_range)"
                  : "not allowed, nor the system's echo service: the echo probe ('pelmora ping') needs root or "
                    "CAP_NET_RAW, or this user's group in net.ipv4.ping_group_range";
    if (options.Has("json")) {
        Json out{{"library_version", version}, {"shared_library", LibraryJson(library)}, {"bits", bits}};
        out["kernel_driver"] = Json{{"reachable", driver}, {"why", driver ? "its device opened" : NoDriverWhy}};
        // The key local_bus is missing, not null, where there are no local bus facts to tell.
        if (Json local = MachineLocalBusJson(); !local.is_null()) out["local_bus"] = local;
        // "allowed" speaks of the raw socket only, while "probe_can_run" also counts the echo
        // service, so the first can be false and the second true.
        out["raw_sockets"] = Json{{"allowed", raw}, {"probe_can_run", raw || service}, {"why", rawText}};
        out["bench"] = Json{{"PELMORA_BENCH", BenchJson(envBench)}, {"option", BenchJson(optionBench)}};
        Json list = Json::array();
        for (const BoardCheck& board : boards) list.push_back(BoardJson(board));
        out["boards"] = list;
        PrintJson(out);
        return ExitOk;
    }
    std::printf("pelmora doctor\n");
    std::printf("  library         Pelmora %s, built into this tool (which loads no shared library)\n", version.c_str());
    std::printf("  shared library  %s\n", LibraryText(library).c_str());
    std::printf("  process         %d-bit\n", bits);
    std::printf("  kernel driver   %s\n", driver ? "reachable: its device opened" : (std::string("none: ") + NoDriverWhy).c_str());
    std::fputs(MachineLocalBusText().c_str(), stdout);
    std::printf("  raw sockets     %s\n", rawText.c_str());
    std::printf("  PELMORA_BENCH   %s\n",
                BenchText(envBench, "not set (a program on the simulated library gets its built-in bench)").c_str());
    std::printf("  --bench         %s\n", BenchText(optionBench, "none").c_str());
    if (boards.empty()) {
        std::printf("boards: none asked about (--type and --address, or --bench FILE)\n");
    } else {
        std::printf("boards:\n");
        for (const BoardCheck& board : boards) PrintBoard(board);
    }
    return ExitOk;
}

}  // namespace pelmora::tool
