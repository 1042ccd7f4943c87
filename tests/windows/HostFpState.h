// The floating-point state of the program that calls the DLL.
//
// The x87 control word (precision, rounding, exception masks) and MXCSR
// (the same for SSE) belong to the process, and host programs differ: a
// program of the Microsoft compiler runs with 53-bit x87 precision and every
// exception masked, a mingw-w64 program with 64-bit precision, and a Delphi
// or C++Builder program with 64-bit precision and the invalid-operation,
// zero-divide and overflow exceptions unmasked on both units.
//
// HostCaller runs one export call at a time in such a state, set just
// before the call and taken back right after it, so that this program and
// the test framework never run with exceptions unmasked.  After every call
// it checks what a host would notice:
//   - the x87 control word is the one the host set;
//   - MXCSR's control bits (6 to 15) are the host's, and none of its flags
//     of an unmasked exception is set;
//   - the x87 status word shows no unmasked exception pending (one would be
//     raised at the host's next x87 instruction, after the call returned).
// An exception raised during the call itself ends this program with a
// message naming the call and the state (see FpExceptionReport).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

namespace pelmora::wintest {

struct HostFpState {
    const char* name;
    uint16_t x87Control;
    uint32_t mxcsr;
};

inline constexpr HostFpState MicrosoftHost{"Microsoft C (x87 0x027F, MXCSR 0x1F80)", 0x027F, 0x1F80};
inline constexpr HostFpState ExtendedPrecisionHost{"64-bit x87 precision (x87 0x037F, MXCSR 0x1F80)", 0x037F, 0x1F80};
inline constexpr HostFpState DelphiHost{"Delphi (x87 0x1332, MXCSR 0x1900)", 0x1332, 0x1900};
// 64-bit Delphi programs: SSE only, with the same three exceptions unmasked.
inline constexpr HostFpState Delphi64Host{"64-bit Delphi (x87 0x027F, MXCSR 0x1900)", 0x027F, 0x1900};

// The three states every result must be the same in (on 64-bit Windows the
// x87 unit plays no part in the DLL, and the states differ only in MXCSR).
inline constexpr std::array<HostFpState, 3> HostStates{MicrosoftHost, ExtendedPrecisionHost, DelphiHost};

// The state with the three exceptions unmasked, for hostile arguments.
inline constexpr HostFpState UnmaskedHost = sizeof(void*) == 4 ? DelphiHost : Delphi64Host;

// The control registers as set for a call (read back after loading them:
// the processor shows reserved bits its own way) and the registers as the
// call left them.
struct FpAfterCall {
    uint16_t setX87Control;
    uint32_t setMxcsr;
    uint16_t x87Control;
    uint16_t x87Status;
    uint32_t mxcsr;
};

// What a host would find wrong after a call; empty when nothing.
std::string StateProblems(const FpAfterCall& after);

// Sets `state` on construction and gives this program its own back in
// Leave(), reporting what the call left behind.  Nothing may run in between
// but the one call.
class HostStateScope {
public:
    explicit HostStateScope(const HostFpState& state) : x87Control(state.x87Control), mxcsr(state.mxcsr) {
        asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(ownX87Control), "=m"(ownMxcsr) : : "memory");
        asm volatile("fnclex\n\tfldcw %2\n\tldmxcsr %3\n\tfnstcw %0\n\tstmxcsr %1"
                     : "=m"(after.setX87Control), "=m"(after.setMxcsr)
                     : "m"(x87Control), "m"(mxcsr)
                     : "memory");
    }
    HostStateScope(const HostStateScope&) = delete;
    HostStateScope& operator=(const HostStateScope&) = delete;

    // Reads the registers before anything else can touch them, clears what
    // is pending (so that nothing fires in this program) and restores its
    // own state.
    FpAfterCall Leave() {
        asm volatile("fnstsw %0\n\tfnstcw %1\n\tstmxcsr %2"
                     : "=m"(after.x87Status), "=m"(after.x87Control), "=m"(after.mxcsr)
                     :
                     : "memory");
        asm volatile("fnclex\n\tldmxcsr %0\n\tfldcw %1" : : "m"(ownMxcsr), "m"(ownX87Control) : "memory");
        return after;
    }

private:
    uint16_t ownX87Control = 0;
    uint32_t ownMxcsr = 0;
    uint16_t x87Control;
    uint32_t mxcsr;
    FpAfterCall after{};
};

// Names the call under way for FpExceptionReport.
void NoteCall(const char* call, const HostFpState& state);

// While one exists, a floating-point exception anywhere in this program
// ends it at once with a message naming the call noted last (the DLL
// cannot be unwound out of, and a test that went on would hide it).
class FpExceptionReport {
public:
    FpExceptionReport();
    ~FpExceptionReport();
    FpExceptionReport(const FpExceptionReport&) = delete;
    FpExceptionReport& operator=(const FpExceptionReport&) = delete;

private:
    void* handler;
};

// Calls exports in one host state and collects what the state checks find.
class HostCaller {
public:
    explicit HostCaller(const HostFpState& s) : state(s) {}

    template <class Fn, class... Args>
    auto operator()(const char* what, Fn fn, Args... args) {
        NoteCall(what, state);
        if constexpr (std::is_void_v<decltype(fn(args...))>) {
            HostStateScope scope(state);
            fn(args...);
            Check(what, scope.Leave());
        } else {
            HostStateScope scope(state);
            const auto result = fn(args...);
            Check(what, scope.Leave());
            return result;
        }
    }

    const HostFpState& State() const { return state; }
    int ProblemCount() const { return problemCount; }
    // The first problems found, one per line.
    const std::string& Report() const { return report; }

private:
    void Check(const char* what, const FpAfterCall& after);

    HostFpState state;
    int problemCount = 0;
    std::string report;
};

}  // namespace pelmora::wintest
