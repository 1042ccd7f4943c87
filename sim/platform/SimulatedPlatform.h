// The platform of the simulated library: the operating system's clock and
// socket layer, the bench's simulated driver in place of the kernel
// driver, the bench's network units served in-process over loopback UDP
// whatever IPv4 address the bench gives them, and an echo probe that the
// bench's units answer.  No datagram ever reaches the real network, and
// the kernel driver is never opened.
//
// A bench that could not be read leaves the platform refusing: no driver
// and no socket layer, so that every attach fails with OpenFault.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/driver/SimDriver.h"
#include "sim/platform/BenchPlatform.h"
#include "sim/platform/LoopbackUnit.h"
#include "sim/platform/RoutedSocket.h"
#include "sim/platform/ServedUnit.h"

namespace pelmora::sim {

class SimulatedPlatform final : public BenchPlatform, private LoopbackUnits {
public:
    SimulatedPlatform();
    ~SimulatedPlatform() override;

    // The bench: its driver and its units at their addresses.  Both must
    // outlive the platform's use.
    void UseBench(SimDriver& benchDriver, UnitDirectory& directory, const std::vector<uint32_t>& unitAddresses);
    // Every attach fails with OpenFault from now on.
    void RefuseEverything() { refusing = true; }

    platform::DriverDevice& Driver() override;
    platform::SocketLayerGrant StartSocketLayer() override;
    void EndSocketLayer() override;
    std::unique_ptr<platform::DatagramSocket> OpenSocket(platform::SocketKind kind) override;

private:
    LoopbackUnit* ByBenchAddress(uint32_t address) override;
    LoopbackUnit* ByEndpoint(platform::Ipv4Endpoint endpoint) override;
    int64_t SendDue(int64_t nowMs) override;

    bool refusing = false;
    UnservedNotice unserved;
    std::vector<std::unique_ptr<LoopbackUnit>> units;
};

}  // namespace pelmora::sim
