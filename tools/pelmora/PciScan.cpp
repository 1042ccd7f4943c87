/*
 * Attaches PCI boards slot after slot, one type at a time, and notes where each was found. Each
 * type's slots are detached before the next type starts again at slot 0.
 */
#include "tools/pelmora/PciScan.h"

#include "tools/pelmora/BoardOptions.h"
#include "pelmora.h"

namespace pelmora::tool {

PciScanResult ScanPciCards() {
    PciScanResult result;
    for (const BoardTypeInfo& type : AllBoardTypes()) {
        if (type.kind != BoardKind::Pci) continue;
        int32_t used = 0;
        while (used < PELMORA_SLOT_COUNT) {
            const BoardChoice scan{&type, 0, used};
            if (Attach(scan) != 1) {
                const uint32_t faults = GetFaultFlags(used);
                // No kernel driver: no type can be scanned.
                if ((faults & PELMORA_OPEN_FAULT) != 0) {
                    result.scanned = false;
                    result.faults = faults;
                }
                break;
            }
            const uint32_t place = GetBoardAdrs(used);
            // The bus is in the upper half, the slot in the lower: 0x0002000B is bus 2, slot 11.
            result.cards.push_back(FoundCard{type.typeCode, place >> 16, place & 0xFFFFu});
            ++used;
        }
        if (used == PELMORA_SLOT_COUNT) result.full.push_back(type.typeCode);
        // Includes slot `used`, whose attach failed, unless all slots were filled.
        for (int32_t slot = 0; slot <= used && slot < PELMORA_SLOT_COUNT; ++slot) Detach(slot);
        if (!result.scanned) break;
    }
    return result;
}

}  // namespace pelmora::tool
