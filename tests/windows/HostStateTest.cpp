// The DLL in the floating-point state of its host: the conversion gives the
// same bits whatever precision and exception masks the host runs with, and
// no call changes the host's state or leaves an exception for it.  (The
// commands that carry doubles to a board are checked on a network board in
// IoNetHostStateTest.cpp, and on local-bus boards, the alternate set's
// among them, in bench/LocalBusHostStateTest.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/HostileDoubles.h"
#include "tests/windows/HostFpState.h"
#include "tests/windows/LoadedModule.h"
#include "tests/windows/PelmoraModule.h"

namespace pelmora::wintest {
namespace {

constexpr int32_t PlaceholderSlot = 3;

class HostFpStates : public LoadedModule {
protected:
    FpExceptionReport exceptions;
};

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

std::string Digits(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Every raw count of every sensor type, the numbers just outside the table
// and the 16-bit ends: the same bits in all three states.
TEST_F(HostFpStates, DiagFunc0GivesTheSameBitsInEveryState) {
    const Exports& f = Fn();
    std::array<HostCaller, 3> callers{HostCaller(HostStates[0]), HostCaller(HostStates[1]), HostCaller(HostStates[2])};
    int differences = 0;
    std::string firstDifferences;
    for (int32_t type = -1; type <= 44; ++type) {
        for (int32_t raw = -32768; raw <= 32767; ++raw) {
            std::array<double, 3> result{};
            for (std::size_t s = 0; s < callers.size(); ++s) result[s] = callers[s]("DiagFunc0", f.DiagFunc0, 0, type, raw);
            if (Bits(result[1]) == Bits(result[0]) && Bits(result[2]) == Bits(result[0])) continue;
            if (differences++ < 8) {
                firstDifferences += "type " + std::to_string(type) + " raw " + std::to_string(raw) + ": " +
                                    Digits(result[0]) + " " + Digits(result[1]) + " " + Digits(result[2]) + "\n";
            }
        }
    }
    EXPECT_EQ(differences, 0) << firstDifferences;
    for (const HostCaller& c : callers) EXPECT_EQ(c.ProblemCount(), 0) << c.State().name << "\n" << c.Report();
}

// Counts whose curve index falls on a whole number: with 64-bit x87
// precision an x87 computation of the index lands just below it.
TEST_F(HostFpStates, CurveAAtWholeIndexes) {
    const Exports& f = Fn();
    struct Case {
        int32_t raw;
        double expected;
    };
    for (const HostFpState& state : HostStates) {
        HostCaller call(state);
        for (const Case& c : {Case{6640, -40.24821}, Case{7264, -21.18934}}) {
            EXPECT_NEAR(call("DiagFunc0", f.DiagFunc0, 0, 42, c.raw), c.expected, 5e-6) << state.name << " raw " << c.raw;
        }
        EXPECT_EQ(call.ProblemCount(), 0) << call.Report();
    }
}

// Hostile doubles reach only the channel check on a placeholder, but go
// through the exports' frames in the host's state.
TEST_F(HostFpStates, PlaceholderAnswersToHostileDoubles) {
    const Exports& f = Fn();
    HostCaller call(UnmaskedHost);
    for (const hostile::Double& h : hostile::Doubles) {
        double value = -1.0;
        int16_t word = -1;
        EXPECT_EQ(Bits(call("Calibrate", f.Calibrate, PlaceholderSlot, 0, 1, h.value)), Bits(0.0)) << h.name;
        call("SetCoefficients", f.SetCoefficients, PlaceholderSlot, 0, h.value, h.value, h.value);
        call("SetGageCal", f.SetGageCal, PlaceholderSlot, 0, h.value, 0x1234);
        call("GetGageCal", f.GetGageCal, PlaceholderSlot, 0, &value, &word);
        EXPECT_EQ(value, 0.0) << h.name << ": the placeholder's answer";
        EXPECT_EQ(word, 0) << h.name;
    }
    EXPECT_EQ(call.ProblemCount(), 0) << call.Report();
    EXPECT_EQ(f.GetFaultFlags(PlaceholderSlot), PlaceholderFaults);
}

// Process attach and detach run the DLL's start-up and the boards' set-up
// and tear-down on the host's thread, in the host's state.
TEST(HostStateChecks, LoadingAndFreeingTheDllKeepTheHostsState) {
    FpExceptionReport exceptions;
    for (const HostFpState& state : HostStates) {
        HostCaller call(state);
        HMODULE module = call("LoadLibraryA", LoadLibraryA, ModuleName);
        ASSERT_NE(module, nullptr) << state.name;
        EXPECT_NE(call("FreeLibrary", FreeLibrary, module), FALSE) << state.name;
        EXPECT_EQ(call.ProblemCount(), 0) << state.name << "\n" << call.Report();
    }
}

// The checks themselves: calls that leave the host's state changed, or an
// exception pending, are reported.
void __stdcall ChangesPrecision(int32_t) {
    const uint16_t control = 0x027F;
    asm volatile("fldcw %0" : : "m"(control));
}

void __stdcall FlagsAnUnmaskedSseException(int32_t) {
    uint32_t mxcsr = 0;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= 0x04;  // zero-divide flag, which the Delphi state unmasks
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// Divides zero by zero with the x87 exceptions masked, then puts the
// host's control word back: the invalid-operation flag stays, now unmasked,
// for the host's next x87 instruction to raise.
void __stdcall LeavesAnX87ExceptionPending(int32_t) {
    uint16_t host = 0;
    const uint16_t masked = 0x037F;
    asm volatile("fnstcw %0" : "=m"(host));
    asm volatile("fldcw %0\n\tfldz\n\tfldz\n\tfdivrp\n\tfstp %%st(0)\n\tfldcw %1" : : "m"(masked), "m"(host) : "memory");
}

TEST(HostStateChecks, SeeWhatACallLeftBehind) {
    FpExceptionReport exceptions;
    struct Case {
        const char* name;
        void(__stdcall* call)(int32_t);
        const char* problem;
    };
    for (const Case& c : {Case{"precision", ChangesPrecision, "x87 control word"},
                          Case{"SSE flag", FlagsAnUnmaskedSseException, "flags an exception"},
                          Case{"x87 pending", LeavesAnX87ExceptionPending, "pending"}}) {
        HostCaller call(DelphiHost);
        call(c.name, c.call, 0);
        EXPECT_EQ(call.ProblemCount(), 1) << c.name;
        EXPECT_NE(call.Report().find(c.problem), std::string::npos) << c.name << ": " << call.Report();
    }
}

}  // namespace
}  // namespace pelmora::wintest
