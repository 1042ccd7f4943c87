#include "sim/bench/BenchUnitServer.h"

namespace pelmora::sim {

namespace {

// The bench unit's modules as the server's bus (the server runs requests
// on them with a processor of its own).
class ModulesOfUnit final : public UnitBus {
public:
    explicit ModulesOfUnit(BenchUnit& benchUnit) : unit(benchUnit) {}
    uint8_t Read(uint16_t port) override { return unit.Modules().Read(port); }
    void Write(uint16_t port, uint8_t value) override { unit.Modules().Write(port, value); }
    void PowerCycle() override { unit.Modules().PowerCycle(); }

private:
    BenchUnit& unit;
};

}  // namespace

std::unique_ptr<IoNetUnitServer> ServeOnLoopback(BenchUnit& unit, uint32_t address) {
    IoNetUnitServer::Options options;
    options.address = address;
    options.version = unit.Config().version;
    auto server = std::make_unique<IoNetUnitServer>(std::make_unique<ModulesOfUnit>(unit), options);
    server->SetDatagramPolicy([&unit] { return unit.OnDatagram(); });
    return server;
}

}  // namespace pelmora::sim
