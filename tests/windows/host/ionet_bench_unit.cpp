// The simulated IoNet unit (type 431) that the Windows tests attach through
// Wine's Windows Sockets.  It takes a free loopback address, prints it on
// the first line of its output, serves the bench of IoNetBench.h, and ends
// on SIGTERM or SIGINT, or by itself after a time limit, printing how many
// requests it served.
//
//   ionet_bench_unit [seconds]      (default 300)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "IoNetBench.h"
#include "ionet/SimulatedIoNetUnit.h"
#include "net/NetUtilities.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;
void OnSignal(int) { interrupted = 1; }

void SetBench(pelmora::sim::SimulatedIoNetUnit& unit) {
    using namespace pelmora::wintest::bench;
    for (int module = 0; module < ModuleCount; ++module) {
        pelmora::sim::BoardFirmware& firmware = unit.Module(module);
        for (int c = 0; c < ChannelsPerModule; ++c) firmware.SetRawCount(c, RawCount(module * ChannelsPerModule + c));
        firmware.SetAmbientTenths(0, AmbientTenths(module));
        firmware.SetFirmwareVersion(FirmwareVersion);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int limitSeconds = argc > 1 ? std::atoi(argv[1]) : 300;
    if (argc > 2 || limitSeconds <= 0) {
        std::fprintf(stderr, "usage: ionet_bench_unit [seconds]\n");
        return 2;
    }
    pelmora::sim::IoNetUnitServer::Options options;
    options.address = 0;  // any free loopback address
    options.version = pelmora::wintest::bench::UnitVersion;
    options.logRequests = false;
    pelmora::sim::SimulatedIoNetUnit unit(pelmora::wintest::bench::UnitType, options);
    if (!unit.Running()) {
        std::fprintf(stderr, "ionet_bench_unit: no loopback address could be bound\n");
        return 1;
    }
    SetBench(unit);
    char text[16] = {};
    pelmora::InetNtoA(text, unit.Address());
    std::printf("%s\n", text);
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (interrupted == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("served %d requests\n", unit.Server().RepliesSent());
    return 0;
}
