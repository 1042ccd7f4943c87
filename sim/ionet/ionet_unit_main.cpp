// A simulated IoNet unit as a program of its own: serves requests on a
// loopback address until interrupted, printing every request it receives.
//
//   pelmora-ionet-unit [--type 430|431] [--address 127.x.y.z] [--port n] [--quiet]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "sim/ionet/LoopbackBinding.h"
#include "sim/ionet/SimulatedIoNetUnit.h"
#include "src/net/NetUtilities.h"

namespace {

// A signal handler may portably write only a flag of this kind; the main loop polls it.
volatile std::sig_atomic_t interrupted = 0;
void OnSignal(int) { interrupted = 1; }

int Usage() {
    std::fprintf(stderr, "usage: pelmora-ionet-unit [--type 430|431] [--address 127.x.y.z] [--port n] [--quiet]\n");
    return 2;
}

void PrintRequest(const pelmora::sim::LoggedRequest& r) {
    // Room for the longest dotted address, 15 characters, and its terminating zero.
    char from[16] = {};
    pelmora::net::InetNtoA(from, r.from.address);
    std::printf("%s:%u ->", from, static_cast<unsigned>(r.from.port));
    for (uint8_t b : r.bytes) std::printf(" %02X", static_cast<unsigned>(b));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int16_t type = 431;
    pelmora::sim::IoNetUnitServer::Options options;
    // A fixed default in place of the 0 in Options, which would take any free loopback address.
    options.address = pelmora::net::InetAtoN("127.0.0.2");
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches no branch that needs one and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--type" && hasValue) {
            type = static_cast<int16_t>(std::atoi(argv[++i]));
        } else if (arg == "--address" && hasValue) {
            options.address = pelmora::net::InetAtoN(argv[++i]);
        } else if (arg == "--port" && hasValue) {
            options.port = static_cast<uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            return Usage();
        }
    }
    // This also catches text that is not a number, which atoi turns into 0.
    if (type != 430 && type != 431) return Usage();
    // The simulated unit stays on this machine.
    if (!pelmora::sim::IsLoopback(options.address)) {
        std::fprintf(stderr, "pelmora-ionet-unit: the address must be a loopback address (127.0.0.0/8)\n");
        return 2;
    }

    pelmora::sim::SimulatedIoNetUnit unit(type, options);
    if (!unit.Running()) {
        std::fprintf(stderr, "pelmora-ionet-unit: cannot bind the address and port\n");
        // Exit code 1 means that the address could not be bound, 2 that the arguments were wrong.
        return 1;
    }
    char text[16] = {};
    pelmora::net::InetNtoA(text, unit.Address());
    std::printf("IoNet unit type %d on %s:%u\n", type, text, static_cast<unsigned>(unit.Server().Port()));
    // Output to a pipe is usually buffered, so without the flush a waiting parent process might
    // not see the address until much later.
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The flag is tested only between rounds, so requests logged during the last sleep are still
    // printed before the program ends.
    while (interrupted == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (quiet) {
            // logRequests keeps its default of true, so the log is emptied each round to keep it
            // from growing.
            unit.Server().ClearLog();
            continue;
        }
        for (const auto& r : unit.Server().TakeRequests()) PrintRequest(r);
        std::fflush(stdout);
    }
    return 0;
}
