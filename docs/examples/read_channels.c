/* Attach one board, reset it and print every channel in engineering units.
 *
 *   read_channels TYPE ADDRESS
 *
 * ADDRESS is a number for local-bus boards (0x300, or bus << 16 | slot for
 * PCI cards) and dotted IPv4 text for network units (430, 431).
 */
#include <stdio.h>
#include <stdlib.h>

#include "pelmora.h"

int main(int argc, char **argv)
{
    const int32_t slot = 0;
    int32_t type;
    uint32_t address;
    int channels;
    double values[32];
    uint32_t faults;
    int ch;

    if (argc != 3) {
        fprintf(stderr, "usage: %s TYPE ADDRESS\n", argv[0]);
        return 2;
    }
    type = (int32_t)strtol(argv[1], NULL, 0);
    if (type == 430 || type == 431)
        address = InetAtoN(argv[2]);
    else
        address = (uint32_t)strtoul(argv[2], NULL, 0);

    if (SetBoardAttr((uint32_t)slot, type, address) != 1) {
        faults = GetFaultFlags(slot);
        printf("attach failed, fault flags 0x%02X%s%s\n", (unsigned)faults,
               (faults & PELMORA_OPEN_FAULT) ? " (driver or socket layer not available)" : "",
               (faults & PELMORA_ATTACH_FAULT) ? " (board not found or not registered)" : "");
        return 1;
    }
    ResetBoard(slot);

    /* The channel count follows from the type: 8, 16 or 32. */
    channels = (type == 211) ? 32 : (type == 213 || type == 321 || type == 323 || type == 431 ||
                                     type == 541 || type == 542) ? 16 : 8;
    GetAllSensors(slot, values);
    faults = GetFaultFlags(slot);
    printf("firmware version %d, status 0x%04X, fault flags 0x%02X\n", (int)GetFWVersion(slot),
           (unsigned)GetStatusFlags(slot), (unsigned)faults);
    for (ch = 0; ch < channels; ++ch)
        printf("channel %2d: %.4f\n", ch, values[ch]);
    return faults == 0 ? 0 : 1;
}
