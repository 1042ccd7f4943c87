// The simulated IoNet units that the Windows tests reach through Wine's
// Windows Sockets.  Each takes a free loopback address on the IoNet port,
// prints it on the first line of its output, and ends on SIGTERM or SIGINT,
// or by itself after a time limit, printing how many requests it had.
//
//   ionet_bench_unit [--silent] [seconds]      (default 300 s)
//
// Without --silent: a type 431 unit serving the bench of IoNetBench.h.
// With --silent: a unit that takes every request and answers none.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/windows/host/IoNetBench.h"
#include "sim/ionet/LoopbackBinding.h"
#include "sim/ionet/SimulatedIoNetUnit.h"
#include "src/net/IoNetProtocol.h"
#include "src/net/NetUtilities.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;
void OnSignal(int) { interrupted = 1; }

using Clock = std::chrono::steady_clock;

void PrintAddress(uint32_t address) {
    char text[16] = {};
    pelmora::net::InetNtoA(text, address);
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void SetBench(pelmora::sim::SimulatedIoNetUnit& unit) {
    using namespace pelmora::wintest::bench;
    for (int module = 0; module < ModuleCount; ++module) {
        pelmora::sim::BoardFirmware& firmware = unit.Module(module);
        for (int c = 0; c < ChannelsPerModule; ++c) firmware.SetRawCount(c, RawCount(module * ChannelsPerModule + c));
        firmware.SetAmbientTenths(0, AmbientTenths(module));
        firmware.SetFirmwareVersion(FirmwareVersion);
    }
}

int ServeBench(Clock::time_point deadline) {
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
    PrintAddress(unit.Address());
    while (interrupted == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("served %d requests\n", unit.Server().RepliesSent());
    return 0;
}

int StaySilent(Clock::time_point deadline) {
    pelmora::platform::OsSocketLayer layer;
    uint32_t address = 0;
    pelmora::platform::OsSocket socket = pelmora::sim::BindFreeLoopback(pelmora::net::IoNetUnitPort, address);
    if (!layer.Started() || !socket.Valid()) {
        std::fprintf(stderr, "ionet_bench_unit: no loopback address could be bound\n");
        return 1;
    }
    PrintAddress(address);
    int received = 0;
    uint8_t buffer[1500];
    while (interrupted == 0 && Clock::now() < deadline) {
        if (socket.WaitReadable(50000) && socket.ReceiveFrom(buffer).status == pelmora::platform::IoStatus::Done) {
            ++received;
        }
    }
    std::printf("received %d requests\n", received);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool silent = false;
    int limitSeconds = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0) {
            silent = true;
        } else if ((limitSeconds = std::atoi(argv[i])) <= 0) {
            std::fprintf(stderr, "usage: ionet_bench_unit [--silent] [seconds]\n");
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limitSeconds);
    return silent ? StaySilent(deadline) : ServeBench(deadline);
}
