/* Probes one address with the product library's echo probe and prints the
 * result code: SetBoardAttr(0xFFFFFFFF, 4, address). */
#include <stdio.h>

#include "pelmora.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: echo_probe ADDRESS\n");
        return 2;
    }
    printf("%d\n", (int)SetBoardAttr(PELMORA_PROBE_INDEX, 4, InetAtoN(argv[1])));
    return 0;
}
