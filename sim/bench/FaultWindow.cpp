#include "sim/bench/FaultWindow.h"

namespace pelmora::sim {

bool FaultWindow::Holds(double t, int64_t requests) {
    if (!started) {
        if (config.afterSeconds && t < *config.afterSeconds) return false;
        if (config.afterRequests && requests < *config.afterRequests) return false;
        started = true;
        // With afterRequests 10 and forSeconds 2, a first call with 10 done at t = 3.5 ends the
        // fault at 5.5.
        startSeconds = config.afterSeconds.value_or(config.afterRequests ? t : 0.0);
        startRequests = config.afterRequests.value_or(config.afterSeconds ? requests : 0);
    }
    if (config.forSeconds && t >= startSeconds + *config.forSeconds) return false;
    if (config.forRequests && requests >= startRequests + *config.forRequests) return false;
    return true;
}

}  // namespace pelmora::sim
