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

PELMORA_EXPORT double   PELMORA_CALL Calibrate(int32_t index, int32_t channel, int32_t mode, double value) PELMORA_NOEXCEPT;
PELMORA_EXPORT int32_t  PELMORA_CALL ChkIoNetReset(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT double   PELMORA_CALL DiagFunc0(int32_t index, int32_t sensorType, int32_t raw) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL DiagFunc1(int32_t index, int16_t *values) PELMORA_NOEXCEPT;
PELMORA_EXPORT int16_t  PELMORA_CALL DiagFunc2(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
PELMORA_EXPORT uint8_t  PELMORA_CALL DiagFunc3(int32_t index, int32_t reg) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL DiagFunc4(int32_t index, int32_t reg, int32_t value) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL Diagnostic(int32_t index, int32_t channel, int32_t byte1, int32_t byte2, int32_t replyLength, uint8_t *buffer) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL GetAllSensors(int32_t index, double *values) PELMORA_NOEXCEPT;
PELMORA_EXPORT double   PELMORA_CALL GetAmbientTemp(int32_t index, int32_t group) PELMORA_NOEXCEPT;
PELMORA_EXPORT uint32_t PELMORA_CALL GetBoardAdrs(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT int32_t  PELMORA_CALL GetFWVersion(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT uint32_t PELMORA_CALL GetFaultFlags(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL GetGageCal(int32_t index, int32_t channel, double *value, int16_t *word) PELMORA_NOEXCEPT;
PELMORA_EXPORT int32_t  PELMORA_CALL GetIoNetVersion(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT int32_t  PELMORA_CALL GetProductID(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT double   PELMORA_CALL GetSensorData(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
PELMORA_EXPORT int32_t  PELMORA_CALL GetStatusFlags(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT uint32_t PELMORA_CALL InetAtoN(const char *text) PELMORA_NOEXCEPT;
PELMORA_EXPORT int32_t  PELMORA_CALL InetNtoA(char *buffer, uint32_t address) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL ResetBoard(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT int32_t  PELMORA_CALL SetBoardAttr(uint32_t index, int32_t type, uint32_t address) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetCoefficients(int32_t index, int32_t channel, double c1, double c2, double c3) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetFailMode(int32_t index, int32_t channel, int32_t failOn) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetFilter(int32_t index, int32_t channel, int32_t filter) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetGageCal(int32_t index, int32_t channel, double value, int32_t word) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetGageSpan(int32_t index, int32_t channel, int32_t span) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetGageTare(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetGageZero(int32_t index, int32_t channel) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetHiSpeedMode(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetIoNetTimeout(int32_t index, int32_t timeout) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetLoPwrStandby(int32_t index, int32_t on) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetReject50Hz(int32_t index) PELMORA_NOEXCEPT;
PELMORA_EXPORT void     PELMORA_CALL SetSensorType(int32_t index, int32_t channel, int32_t sensorType) PELMORA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* PELMORA_H */
