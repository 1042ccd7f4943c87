/* Checks pelmora_info.h against the board table and the fault bits that
 * the library documents.  Exits 0 when every check holds; prints each one
 * that does not. */
#include <stdio.h>
#include <string.h>

#include "pelmora_info.h"

/* Raised by check() and read by main(), which turns a nonzero count into exit status 1. A failed
   check does not end the run, so one run reports every mismatch. */
static int failures = 0;

static void check(int holds, const char *what)
{
    if (!holds) {
        printf("FAIL: %s\n", what);
        ++failures;
    }
}

static void check_board_types(void)
{
    size_t count = 0;
    const struct pelmora_board_type *types = pelmora_board_types(&count);
    const struct pelmora_board_type *unit = pelmora_board_type_info(431);
    check(count == 15, "15 board types");
    /* Only the two ends of the table are compared here. An entry lost or added between them shows
       in the count above. */
    check(types[0].type == 210 && types[count - 1].type == 543, "the types from 210 to 543");
    check(pelmora_board_channels(211) == 32, "type 211 has 32 channels");
    check(pelmora_board_channels(213) == 16, "type 213 has 16 channels");
    check(pelmora_board_channels(320) == 8, "type 320 has 8 channels");
    check(pelmora_board_channels(542) == 16, "type 542 has 16 channels");
    /* An unknown type has two answers: a channel count of 0, and a null pointer from the lookup. */
    check(pelmora_board_channels(215) == 0 && pelmora_board_type_info(215) == PELMORA_INFO_NULL,
          "type 215 is not a board type");
    /* The null test comes first, so that a missing 431 prints a failure and its fields are not
       read through a null pointer. */
    check(unit != PELMORA_INFO_NULL && unit->kind == PELMORA_KIND_NETWORK && unit->modules == 2 &&
              unit->channels == 16,
          "type 431 is a network unit of two modules and 16 channels");
    check(pelmora_board_type_info(321)->kind == PELMORA_KIND_PCI, "type 321 is a PCI card");
    check(pelmora_board_type_info(543)->kind == PELMORA_KIND_ALTERNATE, "type 543 has the alternate command set");
    check(strcmp(pelmora_board_kind_name(PELMORA_KIND_PCI), "PCI card") == 0, "the PCI kind's name");
    /* A 211's groups 2 and 3 have command bytes 0x62 and 0x63, its standby
     * commands: only groups 0 and 1 are read. */
    check(pelmora_board_type_info(211)->readable_groups == 0x3, "type 211 reads the ambient of groups 0 and 1 only");
    /* Bit n stands for group n: 0x3 is groups 0 and 1, and the 0x1 below is group 0 alone. */
    check(pelmora_board_type_info(213)->readable_groups == 0x3, "type 213 reads both groups");
    check(pelmora_board_type_info(430)->readable_groups == 0x1, "type 430 reads its one group");
}

static void check_bits(void)
{
    size_t faults = 0, status = 0;
    const struct pelmora_bit *fault = pelmora_fault_bits(&faults);
    const struct pelmora_bit *bit = pelmora_status_bits(&status);
    /* Eight bits lie from 0x01 to 0x80 but the table has seven entries, because 0x20 is not a
       fault bit. That is why index 5 below is 0x40. */
    check(faults == 7 && fault[0].mask == 0x01 && fault[6].mask == 0x80, "seven fault bits, 0x01 to 0x80");
    check(strcmp(fault[5].name, "NoBoard") == 0 && fault[5].mask == 0x40, "NoBoard is 0x40");
    /* The index in this table is not the bit number: entry 0 is 0x80 (bit 7) and entry 10 is
       0x0800 (bit 11). */
    check(status == 11 && bit[0].mask == 0x80 && strcmp(bit[0].name, "ready") == 0, "the ready bit is 0x80");
    check(bit[10].mask == 0x0800 && strcmp(bit[10].name, "Reject50HzOn") == 0, "Reject50HzOn is 0x0800");
    check(PELMORA_STATUS_RESET_BUSY == 0x10, "reset in progress is 0x10");
}

static void check_fault_text(void)
{
    char text[1024];
    /* Exactly "OpenFault", nine characters, and the NUL; the cut in the short-buffer check falls
       just before the colon. */
    char small[10];
    const char *net = "NetFault: the network unit gave no valid reply in three tries of 0.2 s";
    size_t length = pelmora_fault_text(0x80, text, sizeof text);
    check(strncmp(text, net, strlen(net)) == 0, "0x80 is NetFault, no valid reply in three tries");
    /* The length counts the closing newline but not the NUL. */
    check(length == strlen(text) && text[length - 1] == '\n', "one line for one bit");

    /* 0x58 is 0x08 + 0x10 + 0x40. The newline at the head of each searched string proves that the
       name starts a line of its own after an earlier one. */
    length = pelmora_fault_text(0x58, text, sizeof text);
    check(strncmp(text, "OpenFault: ", 11) == 0 && strstr(text, "\nAttachFault: ") != PELMORA_INFO_NULL &&
              strstr(text, "\nNoBoard: the slot holds no board") != PELMORA_INFO_NULL,
          "the placeholder's 0x58 is OpenFault, AttachFault and NoBoard, in that order");
    check(strstr(text, "ReplyFault") == PELMORA_INFO_NULL, "no line for a bit that is clear");

    /* The return value is the length of the uncut text, so a caller can compare it with the buffer
       size to notice a cut. It is compared with the length from the 0x58 call above. */
    check(pelmora_fault_text(0x58, small, sizeof small) == length, "a short buffer gets the whole length");
    check(strcmp(small, "OpenFault") == 0, "a short buffer holds the start of the text and a NUL");
    check(pelmora_fault_text(0, text, sizeof text) == 0 && text[0] == '\0', "no text for a word of 0");
    check(pelmora_fault_text(0x20, text, sizeof text) == 0, "no text for a bit the library never sets");
    /* A marker byte: with size 0 not even the NUL may be stored, though the length is still
       returned. */
    small[0] = 'x';
    check(pelmora_fault_text(0x01, small, 0) > 0 && small[0] == 'x', "nothing written into a buffer of size 0");
}

int main(void)
{
    check_board_types();
    check_bits();
    check_fault_text();
    if (failures == 0) printf("pelmora_info.h: every check holds\n");
    return failures == 0 ? 0 : 1;
}
