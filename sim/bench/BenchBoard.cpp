#include "bench/BenchBoard.h"

#include "bench/IoRangePlan.h"

namespace pelmora::sim {

namespace {
constexpr uint16_t FamilySubsystemVendor = 0x5A17;
}

BenchBoard::BenchBoard(const BoardSpec& board, const BenchClock& benchClock)
    : spec(board),
      clock(benchClock),
      kind(KindOfType(board.type).value_or(BenchKind::Port)),
      firmware(std::make_unique<BoardFirmware>(board.type)) {
    if (kind == BenchKind::Pci) {
        const PciCardLayout layout{spec.ioBase, spec.ioBase + PciBridgeOffset, spec.ioBase + PciMailboxOffset};
        card = std::make_unique<SimPciCard>(PciLocation{spec.bus, spec.slot, spec.function}, *firmware, layout);
        if (spec.subsystemVendor || spec.subsystemId) {
            card->SetSubsystemIds(spec.subsystemVendor.value_or(FamilySubsystemVendor),
                                  spec.subsystemId.value_or(static_cast<uint16_t>(spec.type)));
        }
    }
    setup = std::make_unique<BenchFirmware>(*firmware, spec.firmware, BenchFirmware::Place{}, clock);
    for (const FaultSpec& f : spec.firmware.faults) {
        if (f.kind == FaultKind::RefuseRegistration) refusals.emplace_back(f);
    }
}

BenchBoard::~BenchBoard() = default;

uint32_t BenchBoard::AttachAddress() const {
    return kind == BenchKind::Pci ? spec.bus << 16 | spec.slot : spec.address;
}

bool BenchBoard::Owns(uint32_t base) const {
    if (kind != BenchKind::Pci) return base == spec.address;
    return base == spec.ioBase || base == spec.ioBase + PciBridgeOffset || base == spec.ioBase + PciMailboxOffset;
}

bool BenchBoard::RefusesRegistration() {
    if (refusals.empty()) return false;
    const int64_t completed = firmware->CommandsCompleted();
    const double t = clock.Seconds();
    bool refused = false;
    for (FaultWindow& w : refusals) refused = w.Holds(t, completed) || refused;
    return refused;
}

}  // namespace pelmora::sim
