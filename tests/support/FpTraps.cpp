/*
 * Turns a floating-point trap into a return value: the SIGFPE handler jumps back into the function
 * through one shared buffer, so calls must not nest or overlap.
 */
#include "tests/support/FpTraps.h"

#include <cfenv>
#include <csetjmp>
#include <csignal>

namespace pelmora::test {

namespace {

constexpr int Trapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

sigjmp_buf trapExit;

// Returning normally would resume at the faulting instruction and trap again.
void OnTrap(int) { siglongjmp(trapExit, 1); }

}  // namespace

bool RunsWithoutFpTrap(const std::function<void()>& code) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = OnTrap;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previous);
    bool trapped = false;
    // Saving the signal mask lets the jump unblock SIGFPE, which stays blocked while its handler
    // runs.
    if (sigsetjmp(trapExit, 1) == 0) {
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(Trapped);
        code();
        fedisableexcept(Trapped);
    } else {
        fedisableexcept(Trapped);
        trapped = true;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    sigaction(SIGFPE, &previous, nullptr);
    return !trapped;
}

}  // namespace pelmora::test
