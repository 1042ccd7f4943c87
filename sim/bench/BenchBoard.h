// A local-bus board of a bench: its processor set up from its entry, the
// PCI card around it (PCI types), and the registration refusals its
// entry schedules, which the driver asks about at attach.
#pragma once

#include <memory>
#include <vector>

#include "sim/bench/BenchBoardKinds.h"
#include "sim/bench/BenchClock.h"
#include "sim/bench/BenchFirmware.h"
#include "sim/bench/BenchConfig.h"
#include "sim/bench/FaultWindow.h"
#include "sim/firmware/BoardFirmware.h"
#include "sim/pci/SimPciCard.h"

namespace pelmora::sim {

class BenchBoard {
public:
    BenchBoard(const BoardConfig& config, const BenchClock& clock);
    ~BenchBoard();
    BenchBoard(const BenchBoard&) = delete;
    BenchBoard& operator=(const BenchBoard&) = delete;

    const BoardConfig& Config() const { return config; }
    BenchKind Kind() const { return kind; }
    BoardFirmware& Firmware() { return *firmware; }
    // The card of a PCI type, nullptr for boards on ports.
    SimPciCard* Card() { return card.get(); }
    // The address an application attaches the board with: the data port,
    // or bus << 16 | slot for a card (address 0 finds it by scanning).
    uint32_t AttachAddress() const;

    // Whether an I/O range registered at `base` is this board's.
    bool Owns(uint32_t base) const;
    // Whether the driver refuses the board's registration now.  Under the
    // driver's lock only.
    bool RefusesRegistration();

private:
    BoardConfig config;
    const BenchClock& clock;
    BenchKind kind;
    std::unique_ptr<BoardFirmware> firmware;
    std::unique_ptr<SimPciCard> card;
    std::unique_ptr<BenchFirmware> setup;  // goes before the firmware
    std::vector<FaultWindow> refusals;
};

}  // namespace pelmora::sim
