/*
 * Builds the one-time standard-error line about the loopback interface, dropping later calls.
 */
#include "sim/platform/UnservedNotice.h"

#include <cstdio>

namespace pelmora::sim {

void UnservedNotice::Say(const std::string& what, const std::string& why) {
    // Test and set in one atomic step, so of two racing threads one writes.
    if (said.exchange(true)) return;
    const std::string text = "pelmora-sim: the bench's network units cannot be served: " + what + " (" + why +
                             "); they need the loopback interface (127.0.0.1) up\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace pelmora::sim
