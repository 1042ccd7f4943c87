/*
 * Compares the x87 and SSE registers a call left behind with those set for it, and ends the
 * process if a floating-point exception is raised meanwhile. HostCaller notes the call, loads the
 * state, runs the call and passes the registers read by Leave to Check, which builds its report
 * from StateProblems. The exception handler learns the call only through the two note pointers, so
 * NoteCall must come first.
 */
#include "tests/windows/HostFpState.h"

#include <windows.h>

#include <cstdio>

namespace pelmora::wintest {

namespace {

constexpr uint32_t MxcsrControlBits = 0xFFC0;  // DAZ, masks, rounding, FTZ
constexpr uint32_t MxcsrFlagBits = 0x3F;
constexpr int MxcsrMaskShift = 7;              // mask of flag i is bit 7 + i
constexpr uint16_t X87ExceptionBits = 0x3F;    // flags in the status word, masks in the control word
constexpr uint16_t X87ErrorSummary = 0x80;
constexpr int ReportedProblems = 8;

// Only pointers are kept, so the noted strings must outlive the call.
const char* noteCall = "(none)";
const char* noteState = "(none)";

std::string Hex(uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(v));
    return text;
}

bool IsFloatingPointException(DWORD code) {
    switch (code) {
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_STACK_CHECK:
        case EXCEPTION_FLT_UNDERFLOW:
        case 0xC00002B4:  // STATUS_FLOAT_MULTIPLE_FAULTS (SSE)
        case 0xC00002B5:  // STATUS_FLOAT_MULTIPLE_TRAPS (SSE)
            return true;
        default:
            return false;
    }
}

LONG CALLBACK ReportAndEnd(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!IsFloatingPointException(code)) return EXCEPTION_CONTINUE_SEARCH;
    std::fprintf(stderr, "FAIL: floating-point exception 0x%08lX at %p during %s in the state %s\n",
                 static_cast<unsigned long>(code), info->ExceptionRecord->ExceptionAddress, noteCall, noteState);
    std::fflush(stderr);
    // Runs no destructors and flushes no C streams, hence the fflush before it.
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

std::string StateProblems(const FpAfterCall& after) {
    std::string problems;
    if (after.x87Control != after.setX87Control) {
        problems += "x87 control word " + Hex(after.x87Control, 4) + ", the host set " + Hex(after.setX87Control, 4) + "; ";
    }
    // The flag bits stay out of this comparison: masked exceptions set them in ordinary
    // arithmetic.
    if ((after.mxcsr & MxcsrControlBits) != (after.setMxcsr & MxcsrControlBits)) {
        problems += "MXCSR " + Hex(after.mxcsr, 4) + ", the host set " + Hex(after.setMxcsr, 4) + "; ";
    }
    // A mask bit of 1 means masked. For 0x1900 the shift gives 0x32 and the complement 0x0D:
    // invalid operation, zero-divide and overflow.
    const uint32_t unmaskedSse = ~(after.setMxcsr >> MxcsrMaskShift) & MxcsrFlagBits;
    if ((after.mxcsr & unmaskedSse) != 0) {
        problems += "MXCSR " + Hex(after.mxcsr, 4) + " flags an exception the host unmasked; ";
    }
    // The x87 masks line up with the status flags, so no shift is needed; 0x1332 also gives 0x0D.
    const uint16_t unmaskedX87 = static_cast<uint16_t>(~after.setX87Control & X87ExceptionBits);
    if ((after.x87Status & unmaskedX87) != 0 || (after.x87Status & X87ErrorSummary) != 0) {
        problems += "x87 status word " + Hex(after.x87Status, 4) + ": an unmasked exception is pending; ";
    }
    return problems;
}

void NoteCall(const char* call, const HostFpState& state) {
    noteCall = call;
    noteState = state.name;
}

// The 1 puts the handler ahead of those already registered and of frame-based handlers, which
// could otherwise swallow the exception.
FpExceptionReport::FpExceptionReport() : handler(AddVectoredExceptionHandler(1, ReportAndEnd)) {}

FpExceptionReport::~FpExceptionReport() {
    if (handler != nullptr) RemoveVectoredExceptionHandler(handler);
}

void HostCaller::Check(const char* what, const FpAfterCall& after) {
    const std::string problems = StateProblems(after);
    if (problems.empty()) return;
    // Counts calls with problems, not single findings, and goes on counting after the text stops
    // at eight.
    if (problemCount++ < ReportedProblems) report += std::string(what) + ": " + problems + "\n";
}

}  // namespace pelmora::wintest
