// pelmora: bring-up and diagnostics for Pelmora boards, with a simulated
// bench for working without hardware.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pelmora/Commands.h"
#include "tools/pelmora/ToolPlatform.h"
#include "tools/pelmora/Versions.h"
#include "tools/pelmora/station/StationCommands.h"
#include "src/api/Library.h"

namespace {

// Answers help and version requests itself and otherwise passes the remaining arguments to the
// function of the command named first. The library is loaded on the tool's platform before a
// command runs and unloaded once it has returned. A command's return value becomes the exit code
// of the program.
const char* const Usage =
    "usage: pelmora <command> [options]\n"
    "\n"
    "commands:\n"
    "  demo     attach one simulated board of every kind (or a bench file's) and print what it reads\n"
    "  read     attach a board and print or log its channels (CSV, JSON Lines, a live view;\n"
    "           --simulate or --bench FILE for a simulated one)\n"
    "  info     identity, version, status and fault flags of a board, or why it did not attach\n"
    "  ping     ICMP echo probe of a network unit's address\n"
    "  unit     serve a simulated IoNet unit (or a bench file's units) until interrupted\n"
    "  bench    check a bench file and show what it sets up\n"
    "  doctor   what a problem report needs: library, loader, driver, raw sockets, benches, boards\n"
    "  list     the PCI cards a scan finds (every type), or the boards and units of a bench\n"
    "  log      sweep every board of a station file into SQLite, CSV, JSON Lines or MQTT\n"
    "  station  check a station file and show what it sets up\n"
    "\n"
    "Run 'pelmora <command> --help' for the options of a command;\n"
    "'pelmora --version' (-V) for the versions of the tool and of the library.\n";

// The library's board table lives as long as the program.
struct LoadedLibrary {
    // Loading and unloading are tied to this object's lifetime, so every return from main after
    // its creation unloads too.
    LoadedLibrary() { pelmora::LibraryLoad(pelmora::tool::ToolPlatform()); }
    ~LoadedLibrary() { pelmora::LibraryUnload(); }
    // A copy would unload the library a second time when destroyed.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace pelmora::tool;
    // argc is tested first, as argv[1] may only be compared when there is one. Help that was asked
    // for goes to stdout with success; a missing command gets the same text on stderr and a usage
    // error.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        std::fputs(Usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? ExitUsage : ExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0) {
        std::fputs(VersionText().c_str(), stdout);
        return ExitOk;
    }
    const std::string command = argv[1];
    // What follows the command: for "pelmora unit --quiet", args holds "--quiet" alone. With no
    // further argument the range is empty.
    const Args args(argv + 2, argv + argc);
    // A local of main: it goes after the command's result is computed and before static objects
    // are destroyed.
    LoadedLibrary library;
    if (command == "demo") return RunDemo(args);
    if (command == "read") return RunRead(args);
    if (command == "info") return RunInfo(args);
    if (command == "ping") return RunPing(args);
    if (command == "unit") return RunUnit(args);
    if (command == "bench") return RunBench(args);
    if (command == "doctor") return RunDoctor(args);
    if (command == "list") return RunList(args);
    if (command == "log") return RunStationLog(args);
    if (command == "station") return RunStation(args);
    std::fprintf(stderr, "pelmora: unknown command '%s'\n\n%s", command.c_str(), Usage);
    return ExitUsage;
}
