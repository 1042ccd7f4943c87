#include "sim/platform/SimulatedPlatform.h"

#include <new>

#include "sim/platform/BenchEchoSocket.h"

namespace pelmora::sim {

namespace {

constexpr uint32_t Loopback = 0x7F000001;

// Where the bench has no driver: every handle is refused, as when the
// kernel driver is not installed.  The simulated library never falls back
// on the real one.
class AbsentDriver final : public platform::DriverDevice {
public:
    bool Open(Handle&) override { return false; }
    void Close(Handle) override {}
    bool Control(Handle, uint32_t, std::span<uint8_t>) override { return false; }
    uint32_t BufferAddress(Handle, std::span<uint8_t>) override { return 0; }
};

AbsentDriver& NoDriver() {
    static AbsentDriver none;
    return none;
}

}  // namespace

SimulatedPlatform::SimulatedPlatform() = default;
SimulatedPlatform::~SimulatedPlatform() = default;

void SimulatedPlatform::UseBench(SimDriver& benchDriver, UnitDirectory& directory,
                                 const std::vector<uint32_t>& unitAddresses) {
    UseDriver(&benchDriver);
    units.clear();
    for (uint32_t address : unitAddresses) {
        if (ServedUnit* unit = directory.UnitAt(address)) units.push_back(std::make_unique<LoopbackUnit>(address, *unit));
    }
}

platform::DriverDevice& SimulatedPlatform::Driver() {
    if (refusing) return NoDriver();
    platform::DriverDevice& d = BenchPlatform::Driver();
    return &d == &OsPlatform::Driver() ? NoDriver() : d;
}

platform::SocketLayerGrant SimulatedPlatform::StartSocketLayer() {
    if (refusing) return {};
    return BenchPlatform::StartSocketLayer();
}

void SimulatedPlatform::EndSocketLayer() { BenchPlatform::EndSocketLayer(); }

std::unique_ptr<platform::DatagramSocket> SimulatedPlatform::OpenSocket(platform::SocketKind kind) {
    if (refusing || kind == platform::SocketKind::EchoService) return nullptr;  // the bench answers raw probes
    if (kind == platform::SocketKind::RawIcmp) {
        return std::unique_ptr<platform::DatagramSocket>(new (std::nothrow) BenchEchoSocket(
            *this, [this](uint32_t address) { return ByBenchAddress(address) != nullptr; }));
    }
    platform::OsSocket s = platform::OsSocket::Open(platform::SocketKind::Udp);
    if (!s.Valid()) return nullptr;
    return std::unique_ptr<platform::DatagramSocket>(new (std::nothrow) RoutedSocket(std::move(s), *this, *this));
}

LoopbackUnit* SimulatedPlatform::ByBenchAddress(uint32_t address) {
    for (const auto& unit : units) {
        if (unit->BenchAddress() == address) return unit.get();
    }
    return nullptr;
}

LoopbackUnit* SimulatedPlatform::ByEndpoint(platform::Ipv4Endpoint endpoint) {
    if (endpoint.address != Loopback) return nullptr;
    for (const auto& unit : units) {
        if (unit->Endpoint().port == endpoint.port) return unit.get();
    }
    return nullptr;
}

int64_t SimulatedPlatform::SendDue(int64_t nowMs) {
    int64_t next = -1;
    for (const auto& unit : units) {
        const int64_t due = unit->SendDue(nowMs);
        if (due >= 0 && (next < 0 || due < next)) next = due;
    }
    return next;
}

}  // namespace pelmora::sim
