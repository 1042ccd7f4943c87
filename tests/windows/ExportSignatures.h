// The 34 exports as an application's loader sees them: name, ordinal and a
// function-pointer type that spells out the standard calling convention
// and the promise to throw nothing.
//
// Each pointer type is checked against the declaration in pelmora.h, so a
// call through it passes exactly the argument types applications pass, and
// a header that lost its __stdcall would fail to compile here.
#pragma once

#include <cstdint>
#include <type_traits>

#include "pelmora.h"

// X(name, result, (parameters)), in ordinal order (ordinal = position + 1).
#define PELMORA_WINDOWS_EXPORTS(X)                                                        \
    X(Calibrate, double, (int32_t, int32_t, int32_t, double))                            \
    X(ChkIoNetReset, int32_t, (int32_t))                                                  \
    X(DiagFunc0, double, (int32_t, int32_t, int32_t))                                     \
    X(DiagFunc1, void, (int32_t, int16_t*))                                               \
    X(DiagFunc2, int16_t, (int32_t, int32_t))                                             \
    X(DiagFunc3, uint8_t, (int32_t, int32_t))                                             \
    X(DiagFunc4, void, (int32_t, int32_t, int32_t))                                       \
    X(Diagnostic, void, (int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*))          \
    X(GetAllSensors, void, (int32_t, double*))                                            \
    X(GetAmbientTemp, double, (int32_t, int32_t))                                         \
    X(GetBoardAdrs, uint32_t, (int32_t))                                                  \
    X(GetFWVersion, int32_t, (int32_t))                                                   \
    X(GetFaultFlags, uint32_t, (int32_t))                                                 \
    X(GetGageCal, void, (int32_t, int32_t, double*, int16_t*))                            \
    X(GetIoNetVersion, int32_t, (int32_t))                                                \
    X(GetProductID, int32_t, (int32_t))                                                   \
    X(GetSensorData, double, (int32_t, int32_t))                                          \
    X(GetStatusFlags, int32_t, (int32_t))                                                 \
    X(InetAtoN, uint32_t, (const char*))                                                  \
    X(InetNtoA, int32_t, (char*, uint32_t))                                               \
    X(ResetBoard, void, (int32_t))                                                        \
    X(SetBoardAttr, int32_t, (uint32_t, int32_t, uint32_t))                               \
    X(SetCoefficients, void, (int32_t, int32_t, double, double, double))                  \
    X(SetFailMode, void, (int32_t, int32_t, int32_t))                                     \
    X(SetFilter, void, (int32_t, int32_t, int32_t))                                       \
    X(SetGageCal, void, (int32_t, int32_t, double, int32_t))                              \
    X(SetGageSpan, void, (int32_t, int32_t, int32_t))                                     \
    X(SetGageTare, void, (int32_t, int32_t))                                              \
    X(SetGageZero, void, (int32_t, int32_t))                                              \
    X(SetHiSpeedMode, void, (int32_t))                                                    \
    X(SetIoNetTimeout, void, (int32_t, int32_t))                                          \
    X(SetLoPwrStandby, void, (int32_t, int32_t))                                          \
    X(SetReject50Hz, void, (int32_t))                                                     \
    X(SetSensorType, void, (int32_t, int32_t, int32_t))

namespace pelmora::wintest {

// Turns one table entry into a pointer type and its check. SetGageTare gives SetGageTareFn,
// void(__stdcall*)(int32_t, int32_t) noexcept, compared with the type of ::SetGageTare, the global
// declaration. Since C++17 noexcept is part of a function's type, so a header that drops it fails
// here just as one with a changed parameter does. The parameter list keeps its own brackets, which
// lets its commas pass through the macro as one argument. The address is taken only inside
// decltype, never evaluated, so the check alone needs no symbol at link time.
#define PELMORA_DECLARE_EXPORT_TYPE(name, result, params)                                 \
    using name##Fn = result(__stdcall*) params noexcept;                                  \
    static_assert(std::is_same_v<name##Fn, decltype(&::name)>,                            \
                  #name ": pelmora.h declares another signature or calling convention");
// One expansion declares all the aliases, CalibrateFn to SetSensorTypeFn, each with its check. The
// list macro stays defined afterwards because ExportTableTest.cpp expands it again for the names
// and the argument bytes. A new export needs its entry at the place of its ordinal, which that
// test also wants in ASCII order, a matching declaration in pelmora.h and a higher ExportCount
// below. That count is kept by hand and sizes the arrays built from the list: too low and they do
// not compile, too high and they end in null names.
PELMORA_WINDOWS_EXPORTS(PELMORA_DECLARE_EXPORT_TYPE)
#undef PELMORA_DECLARE_EXPORT_TYPE

inline constexpr int ExportCount = 34;

}  // namespace pelmora::wintest
