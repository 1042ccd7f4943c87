/*
 * Hands out a driver and sockets that lead only to the bench. UseBench installs the driver and
 * wraps each address the directory knows in a LoopbackUnit; routed sockets then reach those units
 * through ByBenchAddress, ByEndpoint and SendDue. The sockets share the one units list, and
 * UseBench destroys its old entries, so it belongs before any socket is in use. Once refusing is
 * set, no driver device of the bench, socket layer grant or socket is given out.
 */
#include "sim/platform/SimulatedPlatform.h"

#include <new>

#include "sim/ionet/LoopbackBinding.h"
#include "sim/platform/BenchEchoSocket.h"
#include "src/platform/AbsentDriverDevice.h"

namespace pelmora::sim {

SimulatedPlatform::SimulatedPlatform() = default;
SimulatedPlatform::~SimulatedPlatform() = default;

void SimulatedPlatform::UseBench(SimDriver& benchDriver, UnitDirectory& directory,
                                 const std::vector<uint32_t>& unitAddresses) {
    UseDriver(&benchDriver);
    units.clear();
    for (uint32_t address : unitAddresses) {
        if (ServedUnit* unit = directory.UnitAt(address)) {
            units.push_back(std::make_unique<LoopbackUnit>(address, *unit, unserved));
        }
    }
}

platform::DriverDevice& SimulatedPlatform::Driver() {
    if (refusing) return platform::AbsentDriverDevice();  // the simulated library never falls back on the real driver
    platform::DriverDevice& d = BenchPlatform::Driver();
    // With no bench driver installed, the base class returns the operating system's own device;
    // comparing addresses detects that and puts the absent device in its place.
    return &d == &OsPlatform::Driver() ? platform::AbsentDriverDevice() : d;
}

platform::SocketLayerGrant SimulatedPlatform::StartSocketLayer() {
    if (refusing) return {};
    return BenchPlatform::StartSocketLayer();
}

void SimulatedPlatform::EndSocketLayer() { BenchPlatform::EndSocketLayer(); }

std::unique_ptr<platform::DatagramSocket> SimulatedPlatform::OpenSocket(platform::SocketKind kind) {
    if (refusing || kind == platform::SocketKind::EchoService) return nullptr;  // the bench answers raw probes
    if (kind == platform::SocketKind::RawIcmp) {
        // The lambda holds a pointer to this platform, so the socket must not outlive it. A failed
        // allocation yields null, like a failed open below.
        return std::unique_ptr<platform::DatagramSocket>(new (std::nothrow) BenchEchoSocket(
            *this, [this](uint32_t address) { return ByBenchAddress(address) != nullptr; }));
    }
    platform::OsSocket s = platform::OsSocket::Open(platform::SocketKind::Udp);
    if (!s.Valid()) return nullptr;
    return std::unique_ptr<platform::DatagramSocket>(
        new (std::nothrow) RoutedSocket(std::move(s), *this, *this, unserved));
}

LoopbackUnit* SimulatedPlatform::ByBenchAddress(uint32_t address) {
    for (const auto& unit : units) {
        if (unit->BenchAddress() == address) return unit.get();
    }
    return nullptr;
}

LoopbackUnit* SimulatedPlatform::ByEndpoint(platform::Ipv4Endpoint endpoint) {
    if (endpoint.address != LoopbackHost) return nullptr;
    // Units bind to the same loopback host, so the port alone tells them apart.
    for (const auto& unit : units) {
        if (unit->Endpoint().port == endpoint.port) return unit.get();
    }
    return nullptr;
}

int64_t SimulatedPlatform::SendDue(int64_t nowMs) {
    int64_t next = -1;
    // No early exit, since each call also sends that unit's due replies. Results of 40, -1 and 25
    // give 25.
    for (const auto& unit : units) {
        const int64_t due = unit->SendDue(nowMs);
        if (due >= 0 && (next < 0 || due < next)) next = due;
    }
    return next;
}

}  // namespace pelmora::sim
