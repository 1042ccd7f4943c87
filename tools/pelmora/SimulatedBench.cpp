#include "tools/pelmora/SimulatedBench.h"

#include "tools/pelmora/BoardOptions.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/ToolPlatform.h"
#include "sim/bench/BenchUnitServer.h"
#include "sim/bench/BuiltInBench.h"
#include "sim/bench/IoRangePlan.h"
#include "sim/ionet/LoopbackBinding.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

// Where a PCI board is placed when its address is 0, which names no bus or slot.
constexpr uint32_t ScannedCardBus = 1;
constexpr uint32_t ScannedCardSlot = 3;

}  // namespace

SimulatedBench::SimulatedBench(const sim::BenchConfig& config, UnitPlaces places) : bench(config, ToolPlatform()) {
    ToolPlatform().UseDriver(&bench.Driver());
    for (std::size_t i = 0; i < bench.UnitCount(); ++i) {
        sim::BenchUnit& unit = bench.Unit(i);
        ServedUnit entry;
        const bool anywhere = places == UnitPlaces::AnyFreeLoopback || unit.Address() == 0;
        if (const auto why = WhyNotServable(unit.Address()); why && !anywhere) {
            entry.problem = *why;
            served.push_back(entry);
            continue;
        }
        auto server = sim::ServeOnLoopback(unit, anywhere ? 0 : unit.Address());
        if (!server->Running()) {
            entry.problem = "no simulated unit could be started at " + FormatIpv4(unit.Address()) + " (address in use?)";
            served.push_back(entry);
            continue;
        }
        entry.server = server.get();
        entry.address = server->Address();
        served.push_back(entry);
        servers.push_back(std::move(server));
    }
}

std::optional<std::string> SimulatedBench::WhyNotServable(uint32_t address) {
    if (address == 0 || sim::IsLoopback(address)) return std::nullopt;
    return "a simulated unit serves loopback addresses only (127.0.0.0/8), not " + FormatIpv4(address);
}

SimulatedBench::~SimulatedBench() {
    // The library's boards hold driver handles, card registrations and
    // sockets on this bench: detach every slot (an unlisted type leaves a
    // placeholder) while the simulated hardware is still there.
    for (int32_t slot = 0; slot < PELMORA_SLOT_COUNT; ++slot) Detach(slot);
    ToolPlatform().UseDriver(nullptr);
    servers.clear();  // before the bench units they serve
}

sim::BenchConfig SimulatedBench::OneBoard(const BoardTypeInfo& type, uint32_t address) {
    sim::BenchConfig config;
    config.name = "simulated type " + std::to_string(type.typeCode);
    const sim::FirmwareConfig firmware = sim::DemoFirmware(type.typeCode);
    if (type.kind == BoardKind::IoNet) {
        sim::UnitConfig unit;
        unit.type = type.typeCode;
        unit.address = address;
        unit.firmware = firmware;
        config.units.push_back(unit);
        return config;
    }
    sim::BoardConfig board;
    board.type = type.typeCode;
    board.firmware = firmware;
    if (type.kind == BoardKind::Pci) {
        // A PCI address packs the bus above the low 16 bits and the slot in them: 0x00020005 is
        // bus 2, slot 5.
        board.bus = address == 0 ? ScannedCardBus : address >> 16;
        board.slot = address == 0 ? ScannedCardSlot : address & 0xFFFF;
    } else {
        board.address = address;
    }
    config.boards.push_back(board);
    // Runs once the board is in the list, as it works on config.boards in place.
    sim::PlanIoRanges(config.boards);
    return config;
}

}  // namespace pelmora::tool
