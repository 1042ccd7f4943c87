/*
 * pelmora.h - public interface of the Pelmora board library.
 *
 * Up to 16 intelligent analog-input boards are attached, one per board index
 * 0..15, with SetBoardAttr(index, type, address).  Every other function takes
 * that index as its first argument.  Failures of a board's transport never
 * show as a result: they set bits in the board's fault word, read with
 * GetFaultFlags().  Only SetBoardAttr reports success (1) or failure (0).
 *
 * Every integer argument is passed as a 32-bit value; channel, group,
 * register and sensor-type arguments use only their low 16 bits as a signed
 * number, byte arguments their low 8 bits, flags are "nonzero means on".
 *
 * On 32-bit Windows every function uses the standard calling convention
 * (__stdcall); elsewhere the platform's C convention.
 *
 * Each function's contract is the comment above it: what its buffers must
 * hold, what a slot holding a placeholder (no board, fault word 0x58 or
 * that of a failed attach) answers, and how long it may block.  "Bad
 * channel" is one outside 0 .. channel count - 1: nothing is sent.
 * "Blocks: T" is one command transaction, bounded by the board's kind:
 *   port, alternate and PCI boards: each wait for the board's ready or
 *     reply bit gives up after 1 s and the first one that gives up ends
 *     the transaction, so a board that does not answer costs about 1 s
 *     (one that answers, microseconds per byte);
 *   network units: at most 3 tries, each of up to 0.2 s to send and a
 *     0.2 s reply window, so T is at most 3 x (0.2 s + 0.2 s); a command
 *     without a reply is one try;
 *   and while a transport fault is set (0x01, 0x02, 0x04, 0x80) nothing
 *   is sent until ResetBoard, so T is then nothing.
 * A channel count is 8, 16 or 32; every result is valid only together
 * with GetFaultFlags afterwards.
 */
#ifndef PELMORA_H
#define PELMORA_H

#include <stdint.h>

/* The version of this header and of the library it declares.  A new major
 * version is a new shared library (libpelmora.so.1 for version 1); within
 * one, later libraries keep every function of earlier ones. */
#define PELMORA_VERSION_MAJOR 1
#define PELMORA_VERSION_MINOR 0
#define PELMORA_VERSION_PATCH 0

#if defined(_WIN32)
#define PELMORA_CALL __stdcall
#else
#define PELMORA_CALL
#endif

#if defined(PELMORA_BUILDING_LIBRARY) && !defined(_WIN32)
#define PELMORA_EXPORT __attribute__((visibility("default")))
#else
#define PELMORA_EXPORT
#endif

/* In C++ every function promises to throw nothing (and the library's
 * compiler holds it to that). */
#ifdef __cplusplus
#define PELMORA_NOEXCEPT noexcept
#else
#define PELMORA_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Fault word bits (GetFaultFlags). */
#define PELMORA_REPLY_FAULT   0x01u /* a reply byte did not come in time        */
#define PELMORA_COMMAND_FAULT 0x02u /* the board did not take a command byte    */
#define PELMORA_RESET_FAULT   0x04u /* a hardware reset did not complete        */
#define PELMORA_OPEN_FAULT    0x08u /* driver / socket layer could not be opened */
#define PELMORA_ATTACH_FAULT  0x10u /* board not registered or not found        */
#define PELMORA_NO_BOARD      0x40u /* slot holds no board (placeholder 0x58)   */
#define PELMORA_NET_FAULT     0x80u /* network unit gave no valid reply         */

/* Mode bits of GetStatusFlags (the low byte is the board's status byte). */
#define PELMORA_HI_SPEED_ON   0x0200
#define PELMORA_LOW_POWER_ON  0x0400
#define PELMORA_REJECT_50HZ_ON 0x0800

/* Board indexes 0 .. PELMORA_SLOT_COUNT - 1 hold a board each. */
#define PELMORA_SLOT_COUNT    16

/* SetBoardAttr index that runs the ICMP echo probe (with type 4). */
#define PELMORA_PROBE_INDEX   0xFFFFFFFFu

/* Sends value, in counts of the channel's sensor type, in calibration mode mode; the board's answer. Placeholder, bad channel: 0.0. Blocks: T. */
PELMORA_EXPORT double   PELMORA_CALL Calibrate(int32_t index, int32_t channel, int32_t mode, double value) PELMORA_NOEXCEPT;
/* 1 once after the network unit restarted (the library's view is then reset), else 0. Other kinds and placeholder: 0, nothing sent. Blocks: T. */
PELMORA_EXPORT int32_t  PELMORA_CALL ChkIoNetReset(int32_t index) PELMORA_NOEXCEPT;
/* A raw count in units of sensorType (0..43; other types 0.0), by the conversion alone: index is not used, nothing is sent, never blocks. */
PELMORA_EXPORT double   PELMORA_CALL DiagFunc0(int32_t index, int32_t sensorType, int32_t raw) PELMORA_NOEXCEPT;
/* Writes the raw count of every channel: values must hold the board's channel count, at most 32 int16_t. Placeholder: writes nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL DiagFunc1(int32_t index, int16_t *values) PELMORA_NOEXCEPT;
/* The raw count of one channel. Placeholder, bad channel: 0. Blocks: T. */
PELMORA_EXPORT int16_t  PELMORA_CALL DiagFunc2(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
/* Reads a byte register (an I/O port; a port on a network unit's bus). PCI boards and placeholder: 0. Blocks: T. */
PELMORA_EXPORT uint8_t  PELMORA_CALL DiagFunc3(int32_t index, int32_t reg) PELMORA_NOEXCEPT;
/* Writes a byte register, as DiagFunc3. PCI boards and placeholder: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL DiagFunc4(int32_t index, int32_t reg, int32_t value) PELMORA_NOEXCEPT;
/* Sends the channel's extended command with byte1, byte2 and copies the reply into buffer, which must hold replyLength bytes (1..127; 0 or a negative low byte: no reply, nothing copied). Placeholder: buffer untouched. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL Diagnostic(int32_t index, int32_t channel, int32_t byte1, int32_t byte2, int32_t replyLength, uint8_t *buffer) PELMORA_NOEXCEPT;
/* Writes every channel in engineering units: values must hold the board's channel count, at most 32 doubles. Placeholder or null values: writes nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL GetAllSensors(int32_t index, double *values) PELMORA_NOEXCEPT;
/* Degrees of the group of channels 8*group..8*group+7. Placeholder, group beyond the board: 0.0, nothing sent. Blocks: T. */
PELMORA_EXPORT double   PELMORA_CALL GetAmbientTemp(int32_t index, int32_t group) PELMORA_NOEXCEPT;
/* The address as attached (a PCI card found by scanning: bus << 16 | slot). Placeholder: 0. Never blocks. */
PELMORA_EXPORT uint32_t PELMORA_CALL GetBoardAdrs(int32_t index) PELMORA_NOEXCEPT;
/* The firmware version word, sign-extended. Placeholder: 0. Blocks: T. */
PELMORA_EXPORT int32_t  PELMORA_CALL GetFWVersion(int32_t index) PELMORA_NOEXCEPT;
/* The fault word (PELMORA_*_FAULT bits). Placeholder: 0x58, or the word of the attach that failed. Never blocks. */
PELMORA_EXPORT uint32_t PELMORA_CALL GetFaultFlags(int32_t index) PELMORA_NOEXCEPT;
/* Stores the channel's gage calibration value and word in *value and *word. Placeholder, unsupported: 0.0 and 0; bad channel: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL GetGageCal(int32_t index, int32_t channel, double *value, int16_t *word) PELMORA_NOEXCEPT;
/* The network unit's version word, sign-extended. Other kinds and placeholder: 0. Blocks: T. */
PELMORA_EXPORT int32_t  PELMORA_CALL GetIoNetVersion(int32_t index) PELMORA_NOEXCEPT;
/* The product identity word, sign-extended (network units: their type, nothing sent). Placeholder: 0. Blocks: T. */
PELMORA_EXPORT int32_t  PELMORA_CALL GetProductID(int32_t index) PELMORA_NOEXCEPT;
/* One channel in engineering units, by its sensor type. Placeholder, bad channel: 0.0. Blocks: T. */
PELMORA_EXPORT double   PELMORA_CALL GetSensorData(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
/* The board's status byte with the PELMORA_*_ON mode bits. Placeholder: the mode bits only. Blocks: T. */
PELMORA_EXPORT int32_t  PELMORA_CALL GetStatusFlags(int32_t index) PELMORA_NOEXCEPT;
/* Dotted IPv4 text as an address in host byte order (first octet in the top byte); text that does not parse: 0xFFFFFFFF. Never blocks. */
PELMORA_EXPORT uint32_t PELMORA_CALL InetAtoN(const char *text) PELMORA_NOEXCEPT;
/* Writes the dotted text of address and a NUL into buffer, which must hold 16 bytes; returns 0. Never blocks. */
PELMORA_EXPORT int32_t  PELMORA_CALL InetNtoA(char *buffer, uint32_t address) PELMORA_NOEXCEPT;
/* Clears fault bits 0x07, the mode bits and the channels' sensor types (2), then resets the board. Placeholder: clears bits only. Blocks up to about 1 s on a dead local board, about 2.2 s on a silent unit (two tries, 1 s apart). */
PELMORA_EXPORT void     PELMORA_CALL ResetBoard(int32_t index) PELMORA_NOEXCEPT;
/* 1 when slot index (0..15) now holds a board of type at address, else 0 (GetFaultFlags(index) says why); sends nothing, blocks only to open the transport. index PELMORA_PROBE_INDEX with type 4: the echo probe's code (0: answered), blocking up to 500 ms. */
PELMORA_EXPORT int32_t  PELMORA_CALL SetBoardAttr(uint32_t index, int32_t type, uint32_t address) PELMORA_NOEXCEPT;
/* Sends three coefficients for the channel. Placeholder, bad channel: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetCoefficients(int32_t index, int32_t channel, double c1, double c2, double c3) PELMORA_NOEXCEPT;
/* Fail mode on (failOn nonzero) or off for the channel's group of eight. Placeholder, bad channel: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetFailMode(int32_t index, int32_t channel, int32_t failOn) PELMORA_NOEXCEPT;
/* Sends the channel's filter byte. Placeholder, bad channel: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetFilter(int32_t index, int32_t channel, int32_t filter) PELMORA_NOEXCEPT;
/* Writes the gage calibration value and word and reads them back, up to 3 times. Placeholder, unsupported: nothing. Blocks up to 3 write-read rounds with a 22 ms pause each (about 70 ms). */
PELMORA_EXPORT void     PELMORA_CALL SetGageCal(int32_t index, int32_t channel, double value, int32_t word) PELMORA_NOEXCEPT;
/* Sends the channel's span count. Placeholder, bad channel: nothing. Blocks: T (alternate boards: two). */
PELMORA_EXPORT void     PELMORA_CALL SetGageSpan(int32_t index, int32_t channel, int32_t span) PELMORA_NOEXCEPT;
/* Tare trigger for the channel. Placeholder, bad channel: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetGageTare(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
/* Zero trigger for the channel. Placeholder, bad channel: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetGageZero(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
/* High-speed mode on, sent once until ResetBoard; sets PELMORA_HI_SPEED_ON. Placeholder: sets the bit only. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetHiSpeedMode(int32_t index) PELMORA_NOEXCEPT;
/* Sends the network unit's time-out, in the unit's time (default 10000; kept at most 0xFFFFFF). Other kinds, placeholder: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetIoNetTimeout(int32_t index, int32_t timeout) PELMORA_NOEXCEPT;
/* Low-power standby on (on nonzero) or off, sent every call; sets or clears PELMORA_LOW_POWER_ON. Placeholder: the bit only. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetLoPwrStandby(int32_t index, int32_t on) PELMORA_NOEXCEPT;
/* 50 Hz rejection on, sent once until ResetBoard; sets PELMORA_REJECT_50HZ_ON. Placeholder: sets the bit only. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetReject50Hz(int32_t index) PELMORA_NOEXCEPT;
/* Sets the channel's sensor type (0..43) on the board and for the conversion; a type the board lacks is neither sent nor kept. Placeholder: nothing. Blocks: T. */
PELMORA_EXPORT void     PELMORA_CALL SetSensorType(int32_t index, int32_t channel, int32_t sensorType) PELMORA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* PELMORA_H */
