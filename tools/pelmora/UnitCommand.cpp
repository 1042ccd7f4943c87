// pelmora unit: a simulated IoNet unit in the foreground, for other
// programs (and the Windows DLL under Wine) to talk to.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "Commands.h"
#include "Describe.h"
#include "Options.h"
#include "SimulatedBench.h"
#include "ionet/LoopbackBinding.h"
#include "ionet/SimulatedIoNetUnit.h"

namespace pelmora::tool {

namespace {

const char* const Help =
    "usage: pelmora unit [--listen ADDRESS] [--type 430|431] [--quiet]\n"
    "\n"
    "Serves a simulated IoNet unit on UDP port 4300 of ADDRESS (a loopback\n"
    "address, default 127.0.0.2) until interrupted, printing each request it\n"
    "runs.  Its modules read the same pattern of counts as the demo's boards.\n"
    "Attach it from another program with SetBoardAttr(index, type,\n"
    "InetAtoN(\"127.0.0.2\")), or 'pelmora read --type 431 --address 127.0.0.2'.\n";

volatile std::sig_atomic_t interrupted = 0;
extern "C" void OnUnitSignal(int) { interrupted = 1; }

}  // namespace

int RunUnit(const Args& args) {
    const Options options(args, {"listen", "type"}, {"help", "quiet"});
    if (options.Has("help")) {
        std::fputs(Help, stdout);
        return ExitOk;
    }
    if (!options.Ok()) return UsageError("unit", options.Error());
    if (!options.Positional().empty()) return UsageError("unit", "unexpected '" + options.Positional()[0] + "'");
    int16_t type = 431;
    if (const auto text = options.Get("type")) {
        const auto t = ParseInteger(*text);
        if (!t || (*t != 430 && *t != 431)) return UsageError("unit", "--type must be 430 or 431");
        type = static_cast<int16_t>(*t);
    }
    uint32_t address = 0x7F000002;
    if (const auto text = options.Get("listen")) {
        const auto ip = ParseIpv4(*text);
        if (!ip) return UsageError("unit", "'" + *text + "' is not a dotted IPv4 address");
        if (!sim::IsLoopback(*ip)) return UsageError("unit", "the simulated unit serves loopback addresses only (127.0.0.0/8)");
        address = *ip;
    }

    SimulatedBench bench;
    std::string error;
    const auto placed = bench.Place(*FindBoardType(type), address, error);
    if (!placed) {
        std::fprintf(stderr, "pelmora unit: %s\n", error.c_str());
        return ExitFailed;
    }
    std::printf("simulated IoNet unit, type %d, serving %s port 4300 (Ctrl-C ends)\n", type,
                FormatIpv4(placed->address).c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnUnitSignal);
    std::signal(SIGTERM, OnUnitSignal);
    sim::IoNetUnitServer& server = bench.UnitServer(0);
    const bool quiet = options.Has("quiet");
    while (interrupted == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const sim::LoggedRequest& request : server.TakeRequests()) {
            if (quiet) continue;
            std::printf("%s:%u ->", FormatIpv4(request.from.address).c_str(), static_cast<unsigned>(request.from.port));
            for (uint8_t b : request.bytes) std::printf(" %02X", static_cast<unsigned>(b));
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    std::printf("stopped after %d replies\n", server.RepliesSent());
    return ExitOk;
}

}  // namespace pelmora::tool
