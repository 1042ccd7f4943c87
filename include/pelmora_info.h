/*
 * pelmora_info.h - what the numbers of pelmora.h mean, for C and C++
 * programs: the channel count and kind of every board type, the fault and
 * status bits by name, and the advice for a fault word as text.
 *
 * Header-only: nothing here is exported by the library, so it works with
 * any library of the same major version.  Every function is static inline
 * and every table lives inside the function that returns it, so a program
 * pays only for what it calls.  C99 or later, C++11 or later.
 *
 * These tables are the ones the pelmora tool prints from, and the Python
 * package's texts are generated from them (scripts/generate-python-info.py).
 */
#ifndef PELMORA_INFO_H
#define PELMORA_INFO_H

#include <stddef.h>
#include <stdint.h>

#include "pelmora.h"

#ifdef __cplusplus
#define PELMORA_INFO_NULL nullptr
extern "C" {
#else
#define PELMORA_INFO_NULL ((void *)0)
#endif

/* Bits of the board's status byte, the low byte of GetStatusFlags (the
 * mode bits above it are PELMORA_HI_SPEED_ON and its neighbours). */
#define PELMORA_STATUS_READY          0x80 /* the board takes a command byte */
#define PELMORA_STATUS_REPLY_WAITING  0x40 /* a reply byte is waiting        */
#define PELMORA_STATUS_BIT5           0x20 /* board-specific                 */
#define PELMORA_STATUS_RESET_BUSY     0x10 /* a reset is in progress         */

/* How a board is reached, and so what the address of SetBoardAttr means. */
enum pelmora_board_kind {
    PELMORA_KIND_PORT = 1,      /* I/O port base                              */
    PELMORA_KIND_PCI = 2,       /* bus << 16 | slot, 0: first card by scanning */
    PELMORA_KIND_NETWORK = 3,   /* IPv4 address of the unit, host byte order  */
    PELMORA_KIND_ALTERNATE = 4  /* I/O port base, alternate command set       */
};

struct pelmora_board_type {
    int32_t type;                 /* the type code of SetBoardAttr        */
    enum pelmora_board_kind kind;
    int channels;                 /* 8, 16 or 32; one group per 8 channels */
    int modules;                  /* board modules behind one attachment  */
    unsigned readable_groups;     /* bit g set: GetAmbientTemp(g) reads the board;
                                     a clear bit's command byte is another command
                                     of the board (nothing is sent, 0.0 comes back) */
};

/* Every board type the library attaches, by type code; *count gets their
 * number. */
static inline const struct pelmora_board_type *pelmora_board_types(size_t *count)
{
    static const struct pelmora_board_type types[] = {
        {210, PELMORA_KIND_PORT, 8, 1, 0x1},
        {211, PELMORA_KIND_PORT, 32, 1, 0x3},
        {212, PELMORA_KIND_PORT, 8, 1, 0x1},
        {213, PELMORA_KIND_PORT, 16, 1, 0x3},
        {214, PELMORA_KIND_PORT, 8, 1, 0x1},
        {320, PELMORA_KIND_PCI, 8, 1, 0x1},
        {321, PELMORA_KIND_PCI, 16, 1, 0x3},
        {322, PELMORA_KIND_PCI, 8, 1, 0x1},
        {323, PELMORA_KIND_PCI, 16, 1, 0x3},
        {430, PELMORA_KIND_NETWORK, 8, 1, 0x1},
        {431, PELMORA_KIND_NETWORK, 16, 2, 0x3},
        {540, PELMORA_KIND_ALTERNATE, 8, 1, 0x1},
        {541, PELMORA_KIND_ALTERNATE, 16, 1, 0x3},
        {542, PELMORA_KIND_ALTERNATE, 16, 1, 0x3},
        {543, PELMORA_KIND_ALTERNATE, 8, 1, 0x1},
    };
    if (count != PELMORA_INFO_NULL) *count = sizeof types / sizeof types[0];
    return types;
}

/* The entry of a type code, or a null pointer for a code the library
 * refuses. */
static inline const struct pelmora_board_type *pelmora_board_type_info(int32_t type)
{
    size_t count = 0;
    const struct pelmora_board_type *types = pelmora_board_types(&count);
    size_t i;
    for (i = 0; i < count; ++i) {
        if (types[i].type == type) return &types[i];
    }
    return PELMORA_INFO_NULL;
}

/* The channel count of a type code, 0 for a code the library refuses. */
static inline int pelmora_board_channels(int32_t type)
{
    const struct pelmora_board_type *info = pelmora_board_type_info(type);
    return info != PELMORA_INFO_NULL ? info->channels : 0;
}

/* "port board", "PCI card", "network unit" or
 * "port board, alternate command set". */
static inline const char *pelmora_board_kind_name(enum pelmora_board_kind kind)
{
    switch (kind) {
    case PELMORA_KIND_PORT: return "port board";
    case PELMORA_KIND_PCI: return "PCI card";
    case PELMORA_KIND_NETWORK: return "network unit";
    case PELMORA_KIND_ALTERNATE: return "port board, alternate command set";
    }
    return "unknown kind";
}

/* One bit of the fault word or of the status word, with its name, what it
 * means, and (fault bits) what to do about it. */
struct pelmora_bit {
    uint32_t mask;
    const char *name;
    const char *meaning;
    const char *advice;  /* the empty text for status bits */
};

/* The fault bits in bit order; *count gets their number. */
static inline const struct pelmora_bit *pelmora_fault_bits(size_t *count)
{
    static const struct pelmora_bit bits[] = {
        {PELMORA_REPLY_FAULT, "ReplyFault",
         "a reply byte did not come within 1 s, or a reply was still waiting right after a reset; "
         "replies are ignored and readings are stale until the board is reset",
         "reset the board; if it comes back, check the board's seating and its address"},
        {PELMORA_COMMAND_FAULT, "CommandFault",
         "the board did not take a command byte within 1 s, or was not ready right after a reset; "
         "commands are dropped until the board is reset",
         "reset the board; a board that reads 0x00 everywhere shows this with the reset fault"},
        {PELMORA_RESET_FAULT, "ResetFault",
         "the hardware reset did not complete",
         "check power, the address and the board seating, then reset the board; "
         "a port range with no board behind it gives this with the reply fault"},
        {PELMORA_OPEN_FAULT, "OpenFault",
         "the transport did not open: the kernel driver is not installed or not running (local-bus boards), "
         "or the socket layer or a socket could not be created (network units)",
         "install or start the kernel driver; check the network stack"},
        {PELMORA_ATTACH_FAULT, "AttachFault",
         "the board was not registered or found: the I/O range is in use or refused, no PCI card of this "
         "type answered at that bus and slot or in the scan, or the UDP socket could not be bound",
         "check the address, the type code and whether another program holds the board"},
        {PELMORA_NO_BOARD, "NoBoard",
         "the slot holds no board",
         "attach a board to the slot (SetBoardAttr)"},
        {PELMORA_NET_FAULT, "NetFault",
         "the network unit gave no valid reply in three tries of 0.2 s, or a datagram could not be sent; "
         "nothing is sent to the unit until the board is reset",
         "check the unit's power, cable and address, then reset the board, which clears it and tries again"},
    };
    if (count != PELMORA_INFO_NULL) *count = sizeof bits / sizeof bits[0];
    return bits;
}

/* The bits of GetStatusFlags, the status byte first, from its top bit; *count
 * gets their number.  Port and alternate boards report only the byte's
 * upper four bits; PCI cards and network units all eight. */
static inline const struct pelmora_bit *pelmora_status_bits(size_t *count)
{
    static const struct pelmora_bit bits[] = {
        {PELMORA_STATUS_READY, "ready", "the board takes a command byte", ""},
        {PELMORA_STATUS_REPLY_WAITING, "reply waiting", "a reply byte is waiting", ""},
        {PELMORA_STATUS_BIT5, "bit 5", "board-specific, not used by the library", ""},
        {PELMORA_STATUS_RESET_BUSY, "reset in progress", "a reset is running", ""},
        {0x08, "bit 3", "board-specific (PCI cards and network units only)", ""},
        {0x04, "bit 2", "board-specific (PCI cards and network units only)", ""},
        {0x02, "bit 1", "board-specific (PCI cards and network units only)", ""},
        {0x01, "bit 0", "board-specific (PCI cards and network units only)", ""},
        {PELMORA_HI_SPEED_ON, "HiSpeedOn", "high-speed mode was sent", ""},
        {PELMORA_LOW_POWER_ON, "LowPowerOn", "low-power standby is on", ""},
        {PELMORA_REJECT_50HZ_ON, "Reject50HzOn", "50 Hz rejection was sent", ""},
    };
    if (count != PELMORA_INFO_NULL) *count = sizeof bits / sizeof bits[0];
    return bits;
}

/* Appends `text` at `*length` of `buffer`, as far as `size` leaves room;
 * `*length` counts what the whole text needs. */
static inline void pelmora_info_append(char *buffer, size_t size, size_t *length, const char *text)
{
    for (; *text != '\0'; ++text, ++*length) {
        if (*length + 1 < size) buffer[*length] = *text;
    }
}

/* The fault word as text, one line per set bit in bit order:
 * "NetFault: <what it means>; <what to do>\n" (nothing for a word of 0).
 * Writes at most size - 1 characters and a terminating NUL (nothing when
 * size is 0) and returns the length of the whole text, as snprintf does:
 * a result of size or more means the buffer was too small. */
static inline size_t pelmora_fault_text(uint32_t faults, char *buffer, size_t size)
{
    size_t count = 0, length = 0, i;
    const struct pelmora_bit *bits = pelmora_fault_bits(&count);
    for (i = 0; i < count; ++i) {
        if ((faults & bits[i].mask) == 0) continue;
        pelmora_info_append(buffer, size, &length, bits[i].name);
        pelmora_info_append(buffer, size, &length, ": ");
        pelmora_info_append(buffer, size, &length, bits[i].meaning);
        pelmora_info_append(buffer, size, &length, "; ");
        pelmora_info_append(buffer, size, &length, bits[i].advice);
        pelmora_info_append(buffer, size, &length, "\n");
    }
    if (size > 0) buffer[length < size ? length : size - 1] = '\0';
    return length;
}

#ifdef __cplusplus
}
#endif

#endif /* PELMORA_INFO_H */
