// Finding every PCI card the library can attach, as an application does
// it: SetBoardAttr(slot, type, 0) scans the bus for the first card of the
// type that no slot holds yet, so attaching one slot after another finds
// one card after another until an attach fails.  The slots get their
// placeholders back afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/board/BoardTypes.h"

namespace pelmora::tool {

struct FoundCard {
    int16_t type;
    uint32_t bus;
    uint32_t slot;
};

struct PciScanResult {
    std::vector<FoundCard> cards;  // per type in ascending type code, in the order the scans found them
    bool scanned = true;           // false: the transport did not open (no kernel driver)
    uint32_t faults = 0;           // the fault word of the attach that said so
    std::vector<int16_t> full;     // types of which every slot found a card: there may be more
};

// Scans for the cards of every PCI type with the slots 0 to the last,
// which must hold no boards of this process's.
PciScanResult ScanPciCards();

}  // namespace pelmora::tool
