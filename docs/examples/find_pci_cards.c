/* Find every PCI card of every PCI type (320 to 323) by scanning.
 *
 *   find_pci_cards
 *
 * A scan, SetBoardAttr with address 0, takes the first card of the type
 * that no slot holds yet: attaching one slot after another finds one card
 * after another until an attach fails.  The slots get their placeholders
 * back (type 0) before the next type is scanned.
 */
#include <stdio.h>

#include "pelmora.h"

/* Prints every card of `type`; returns how many, or -1 when nothing could
 * be scanned (no kernel driver: OpenFault). */
static int find_cards(int32_t type)
{
    uint32_t slot = 0;
    int scanned = 1;
    while (slot < PELMORA_SLOT_COUNT && SetBoardAttr(slot, type, 0) == 1) {
        uint32_t place = GetBoardAdrs((int32_t)slot);
        printf("type %d on bus %u slot %u\n", (int)type, (unsigned)(place >> 16), (unsigned)(place & 0xFFFFu));
        ++slot;
    }
    if (slot < PELMORA_SLOT_COUNT && (GetFaultFlags((int32_t)slot) & PELMORA_OPEN_FAULT) != 0)
        scanned = 0;
    for (uint32_t s = 0; s <= slot && s < PELMORA_SLOT_COUNT; ++s)
        SetBoardAttr(s, 0, 0); /* the placeholder back */
    return scanned ? (int)slot : -1;
}

int main(void)
{
    int found = 0;
    for (int32_t type = 320; type <= 323; ++type) {
        int cards = find_cards(type);
        if (cards < 0) {
            printf("nothing scanned: the kernel driver is not reachable (OpenFault)\n");
            return 1;
        }
        found += cards;
    }
    printf("%d cards\n", found);
    return 0;
}
