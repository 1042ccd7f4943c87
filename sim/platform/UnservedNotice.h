// The bench's network units are served over the loopback interface
// (127.0.0.1).  Where it is down (a fresh network namespace, a container
// without it) no unit can answer, and the library would only see silent
// units; so the first socket that cannot be had there is told here, and
// the simulated library says so once, on standard error, with the
// system's reason.
#pragma once

#include <atomic>
#include <string>

namespace pelmora::sim {

class UnservedNotice {
public:
    // `what` is the step that failed, `why` the system's words for it.
    // Only the first call writes anything.
    void Say(const std::string& what, const std::string& why);

private:
    std::atomic<bool> said{false};
};

}  // namespace pelmora::sim
