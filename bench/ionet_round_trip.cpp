// One IoNet command is one request and one reply.  This measures, in one
// run, GetAllSensors on a type 431 against the simulated unit on loopback,
// beside a bare UDP exchange of the same sizes (43-byte request, 34-byte
// reply) between two plain sockets on loopback, each answered by a
// serving thread that waits for its datagrams the same way.  Compare the
// two medians.  A third case runs GetAllSensors against that bare server
// on the unit port (it answers any request with 34 bytes under the
// request's sequence number), which is the library's share alone, without
// the simulated unit's work on its modules.
//
//   ionet_round_trip --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <thread>

#include "api/Library.h"
#include "ionet/LoopbackBinding.h"
#include "ionet/SimulatedIoNetUnit.h"
#include "net/IoNetProtocol.h"
#include "pelmora.h"
#include "platform/OsPlatform.h"
#include "platform/OsSocket.h"

namespace {

using namespace pelmora;

constexpr std::size_t RequestBytes = 43;
constexpr std::size_t ReplyBytes = 34;
constexpr uint32_t WaitUs = 200000;
constexpr uint32_t ServePollUs = 20000;

// GetAllSensors on a type 431 attached to whatever answers at `address`.
void MeasureGetAllSensors(benchmark::State& state, uint32_t address) {
    LibraryLoad(platform::SystemPlatform());
    if (SetBoardAttr(0, 431, address) != 1) {
        state.SkipWithError("attach failed");
        LibraryUnload();
        return;
    }
    std::array<double, 16> values{};
    for (auto _ : state) {
        GetAllSensors(0, values.data());
        benchmark::DoNotOptimize(values);
    }
    if (GetFaultFlags(0) != 0) state.SkipWithError("the board raised a fault");
    LibraryUnload();
}

void GetAllSensors431(benchmark::State& state) {
    sim::IoNetUnitServer::Options options;
    options.logRequests = false;
    sim::SimulatedIoNetUnit unit(431, options);
    if (!unit.Running()) {
        state.SkipWithError("no loopback address for the simulated unit");
        return;
    }
    MeasureGetAllSensors(state, unit.Address());
}

// A plain UDP server that answers every datagram with 34 bytes, the first
// two copied from the datagram.
class BareEchoServer {
public:
    explicit BareEchoServer(uint16_t onPort = 0) {
        socket = sim::BindFreeLoopback(onPort, address);
        if (!socket.Valid()) return;
        port = socket.LocalEndpoint().port;
        thread = std::thread([this] { Serve(); });
    }
    ~BareEchoServer() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    bool Running() const { return socket.Valid(); }
    uint32_t Address() const { return address; }
    platform::Ipv4Endpoint Endpoint() const { return {address, port}; }

private:
    void Serve() {
        std::array<uint8_t, 1500> in{};
        std::array<uint8_t, ReplyBytes> out{};
        while (!stop) {
            if (!socket.WaitReadable(ServePollUs)) continue;
            platform::Ipv4Endpoint from;
            const int32_t n = socket.ReceiveFrom(in, &from);
            if (n < 2) continue;
            out[0] = in[0];
            out[1] = in[1];
            socket.SendTo(out, from);
        }
    }
    platform::OsSocketLayer layer;
    platform::OsSocket socket;
    uint32_t address = 0;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

void BareUdpRoundTrip(benchmark::State& state) {
    BareEchoServer server;
    platform::OsSocketLayer layer;
    platform::OsSocket client = platform::OsSocket::Open(platform::SocketKind::Udp);
    if (!server.Running() || client.Bind({0, 0}) != platform::BindResult::Bound) {
        state.SkipWithError("no sockets");
        return;
    }
    std::array<uint8_t, RequestBytes> request{};
    std::array<uint8_t, 1500> reply{};
    uint16_t sequence = 0;
    for (auto _ : state) {
        ++sequence;
        request[0] = static_cast<uint8_t>(sequence & 0xFF);
        request[1] = static_cast<uint8_t>(sequence >> 8);
        if (!client.WaitWritable(WaitUs) || client.SendTo(request, server.Endpoint()) != RequestBytes) {
            state.SkipWithError("send failed");
            break;
        }
        if (!client.WaitReadable(WaitUs) || client.ReceiveFrom(reply) != ReplyBytes) {
            state.SkipWithError("no reply");
            break;
        }
    }
}

void GetAllSensors431BareServer(benchmark::State& state) {
    BareEchoServer server(IoNetUnitPort);
    if (!server.Running()) {
        state.SkipWithError("no loopback address for the server");
        return;
    }
    MeasureGetAllSensors(state, server.Address());
}

BENCHMARK(GetAllSensors431)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BareUdpRoundTrip)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(GetAllSensors431BareServer)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
