/* A program that uses Pelmora the way an application does, built by the
 * tests against an installed copy of the library.  It attaches the network
 * unit at the given address and prints what the unit and the header say.
 *
 *   pelmora-consumer 127.x.y.z
 */
#include <pelmora.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    uint32_t faults;

    if (argc != 2) {
        fprintf(stderr, "usage: %s 127.x.y.z\n", argv[0]);
        return 2;
    }
    printf("pelmora.h %d.%d.%d\n", PELMORA_VERSION_MAJOR, PELMORA_VERSION_MINOR, PELMORA_VERSION_PATCH);
    /* Offline: a type-5 count in engineering units. */
    printf("type 5, count 30000 -> %.3f\n", DiagFunc0(0, 5, 30000));
    if (SetBoardAttr(0, 431, InetAtoN(argv[1])) != 1) {
        printf("attach failed, fault flags 0x%02X\n", (unsigned)GetFaultFlags(0));
        return 1;
    }
    faults = GetFaultFlags(0);
    printf("product %d, firmware %d, unit %d, fault flags 0x%02X\n", (int)GetProductID(0),
           (int)GetFWVersion(0), (int)GetIoNetVersion(0), (unsigned)faults);
    return faults == 0 ? 0 : 1;
}
