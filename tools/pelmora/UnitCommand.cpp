// pelmora unit: simulated IoNet units in the foreground, for other
// programs (and the Windows DLL under Wine) to talk to.
#include <chrono>
#include <cstdio>
#include <thread>

#include "tools/pelmora/BenchFile.h"
#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/SimulatedBench.h"
#include "tools/pelmora/StopSignal.h"
#include "sim/ionet/LoopbackBinding.h"

namespace pelmora::tool {

namespace {

// Turns the command line into a simulated bench, either a file's units or a single one, and prints
// what its units receive until a stop signal comes. BenchOf checks the options and gives either a
// configuration or the exit code to leave with. RunUnit builds the bench from that configuration,
// collects the servers that could be started, and then polls their request logs and the stop flag
// in one loop.
const char* const Usage =
    "usage: pelmora unit [--listen ADDRESS] [--type 430|431] [--quiet]\n"
    "       pelmora unit --bench FILE [--quiet]\n";
const char* const Description =
    "Serves a simulated IoNet unit on UDP port 4300 of ADDRESS (a loopback\n"
    "address, default 127.0.0.2) until interrupted, printing each request it\n"
    "runs.  Its modules read the same pattern of counts as the demo's boards.\n"
    "Attach it from another program with SetBoardAttr(index, type,\n"
    "InetAtoN(\"127.0.0.2\")), or 'pelmora read --type 431 --address 127.0.0.2'.\n";

// The bench of the command line: a file's, or one unit.
std::optional<sim::BenchConfig> BenchOf(const Options& options, int& exitCode) {
    // Stays so on success; each return of an empty optional below goes with another code, which
    // RunUnit returns as it is.
    exitCode = ExitOk;
    if (const auto file = options.Get("bench")) {
        // Refused rather than ignored, since a file already settles the type and address of its
        // units.
        if (options.Has("listen") || options.Has("type")) {
            exitCode = UsageError("unit", "--bench serves the file's units: --listen and --type do not go with it");
            return std::nullopt;
        }
        auto config = LoadBenchFile(*file, "unit");
        if (!config) exitCode = ExitFailed;
        return config;
    }
    int16_t type = 431;
    if (const auto text = options.Get("type")) {
        const auto t = ParseInteger(*text);
        // The range is checked on the parsed integer, before the cast to int16_t could change a
        // large number into another one.
        if (!t || (*t != 430 && *t != 431)) {
            exitCode = UsageError("unit", "--type must be 430 or 431");
            return std::nullopt;
        }
        type = static_cast<int16_t>(*t);
    }
    uint32_t address = 0x7F000002;
    if (const auto text = options.Get("listen")) {
        const auto ip = ParseIpv4(*text);
        if (!ip) {
            exitCode = UsageError("unit", "'" + *text + "' is not a dotted IPv4 address");
            return std::nullopt;
        }
        if (!sim::IsLoopback(*ip)) {
            exitCode = UsageError("unit", "the simulated unit serves loopback addresses only (127.0.0.0/8)");
            return std::nullopt;
        }
        address = *ip;
    }
    // FindBoardType's result is used unchecked, which relies on type being 430 or 431 by now.
    return SimulatedBench::OneBoard(*FindBoardType(type), address);
}

}  // namespace

int RunUnit(const Args& args) {
    Options options("unit", Usage, Description);
    options.Value("listen", "ADDRESS", "the loopback address to serve (default 127.0.0.2)");
    options.Value("type", "430|431", "the unit's type (default 431, two modules)");
    options.Value("bench", "FILE",
                  "serve every unit of a bench file (see docs/bench-files.md)\n"
                  "on its own address, with its signals and faults; units at\n"
                  "addresses outside 127.0.0.0/8 are not served (the\n"
                  "simulated library serves those in-process)");
    options.Flag("quiet", "do not print the requests");
    if (const auto done = options.Parse(args)) return *done;
    if (!options.Positional().empty()) return options.Usage("unexpected '" + options.Positional()[0] + "'");
    int exitCode = ExitOk;
    const std::optional<sim::BenchConfig> config = BenchOf(options, exitCode);
    if (!config) return exitCode;

    SimulatedBench bench(*config);
    // Plain pointers taken from bench's units, so bench has to stay alive until the last use of
    // them below.
    std::vector<sim::IoNetUnitServer*> servers;
    for (std::size_t i = 0; i < bench.Units().size(); ++i) {
        const SimulatedBench::ServedUnit& unit = bench.Units()[i];
        // The same index in both lists: each served unit is matched with its configuration by
        // position.
        const sim::UnitConfig& u = config->units[i];
        if (unit.server == nullptr) {
            std::fprintf(stderr, "pelmora unit: %s%s\n",
                         u.where.line > 0 ? ("the unit of line " + std::to_string(u.where.line) + " is not served: ").c_str() : "",
                         unit.problem.c_str());
            continue;
        }
        std::printf("simulated IoNet unit, type %d, serving %s port 4300 (Ctrl-C ends)\n", u.type,
                    FormatIpv4(unit.address).c_str());
        servers.push_back(unit.server);
    }
    if (!config->boards.empty()) {
        std::printf("(the file's %zu local-bus boards are not served here: they live inside a program, on the "
                    "simulated library)\n",
                    config->boards.size());
    }
    // Nothing to wait for. Units that could not be served have had their reasons printed above.
    if (servers.empty()) return ExitFailed;
    // Output to a pipe or file is held in a buffer, and a program waiting for the "serving" line
    // would not see it otherwise.
    std::fflush(stdout);
    CatchStopSignals();
    const bool quiet = options.Has("quiet");
    while (!StopRequested()) {
        // The pause sets how late a request is printed or a stop noticed, about 50 ms. A stop that
        // comes during it still lets this pass print what arrived.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (sim::IoNetUnitServer* server : servers) {
            // Taken even with --quiet, which drops the requests instead of leaving them with the
            // server.
            for (const sim::LoggedRequest& request : server->TakeRequests()) {
                if (quiet) continue;
                std::printf("%s:%u ->", FormatIpv4(request.from.address).c_str(), static_cast<unsigned>(request.from.port));
                // The unit's own address is needed only where several share this output.
                if (servers.size() > 1) std::printf(" [%s]", FormatIpv4(server->Address()).c_str());
                for (uint8_t b : request.bytes) std::printf(" %02X", static_cast<unsigned>(b));
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }
    int replies = 0;
    for (sim::IoNetUnitServer* server : servers) replies += server->RepliesSent();
    std::printf("stopped after %d replies\n", replies);
    return ExitOk;
}

}  // namespace pelmora::tool
