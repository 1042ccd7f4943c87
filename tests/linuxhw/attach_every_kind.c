/* Attaches a board of every local-bus type through the product library,
 * as an application would: port and alternate-set boards at 0x300, PCI
 * cards by scanning and at bus 0 slot 1.  Prints each result; exits 0 when
 * every attach ran (whatever it answered).  Nothing is sent to a board that
 * attached: the slot goes back to its placeholder at once. */
#include <stdint.h>
#include <stdio.h>

#include "pelmora.h"

int main(void) {
    static const int32_t types[] = {210, 211, 212, 213, 214, 320, 321, 322, 323, 540, 541, 542, 543};
    static const uint32_t pciAddresses[] = {0, 0x00000001u};
    for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i) {
        const int pci = types[i] >= 320 && types[i] <= 323;
        for (size_t a = 0; a < (pci ? 2u : 1u); ++a) {
            const uint32_t address = pci ? pciAddresses[a] : 0x300u;
            const int32_t attached = SetBoardAttr(0, types[i], address);
            printf("type %d at 0x%x: SetBoardAttr %d, fault flags 0x%02x\n", (int)types[i], (unsigned)address,
                   (int)attached, (unsigned)GetFaultFlags(0));
            SetBoardAttr(0, 0, 0);
        }
    }
    return 0;
}
