/*
 * Creates the processor first, wraps it in a card for PCI types, then applies the entry's firmware
 * settings to it. Registration refusals are kept apart as fault windows, which are judged by bench
 * time and completed commands whenever a registration is checked.
 */
#include "sim/bench/BenchBoard.h"

#include "sim/bench/IoRangePlan.h"

namespace pelmora::sim {

namespace {
constexpr uint16_t FamilySubsystemVendor = 0x5A17;
}

BenchBoard::BenchBoard(const BoardConfig& board, const BenchClock& benchClock)
    : config(board),
      clock(benchClock),
      kind(KindOfType(board.type).value_or(BenchKind::Port)),
      firmware(std::make_unique<BoardFirmware>(board.type)) {
    if (kind == BenchKind::Pci) {
        const PciCardLayout layout{config.ioBase, config.ioBase + PciBridgeOffset, config.ioBase + PciMailboxOffset};
        card = std::make_unique<SimPciCard>(PciLocation{config.bus, config.slot, config.function}, *firmware, layout);
        // One given id is enough to set both: type 320 with only a vendor gets 320 as its
        // subsystem id.
        if (config.subsystemVendor || config.subsystemId) {
            card->SetSubsystemIds(config.subsystemVendor.value_or(FamilySubsystemVendor),
                                  config.subsystemId.value_or(static_cast<uint16_t>(config.type)));
        }
    }
    setup = std::make_unique<BenchFirmware>(*firmware, config.firmware, BenchFirmware::Place{}, clock);
    for (const FaultConfig& f : config.firmware.faults) {
        if (f.kind == FaultKind::RefuseRegistration) refusals.emplace_back(f);
    }
}

BenchBoard::~BenchBoard() = default;

uint32_t BenchBoard::AttachAddress() const {
    // Bus 2, slot 5 gives 2 << 16 | 5 = 0x20005; the function number is not part of it.
    return kind == BenchKind::Pci ? config.bus << 16 | config.slot : config.address;
}

bool BenchBoard::Owns(uint32_t base) const {
    if (kind != BenchKind::Pci) return base == config.address;
    // A card answers for three bases, matching the layout it was built with.
    return base == config.ioBase || base == config.ioBase + PciBridgeOffset || base == config.ioBase + PciMailboxOffset;
}

bool BenchBoard::RefusesRegistration() {
    if (refusals.empty()) return false;
    const int64_t completed = firmware->CommandsCompleted();
    const double t = clock.Seconds();
    bool refused = false;
    // Holds stands left of ||, so every window is asked even after one has refused.
    for (FaultWindow& w : refusals) refused = w.Holds(t, completed) || refused;
    return refused;
}

}  // namespace pelmora::sim
