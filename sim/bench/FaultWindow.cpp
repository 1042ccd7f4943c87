#include "bench/FaultWindow.h"

namespace pelmora::sim {

bool FaultWindow::Holds(double t, int64_t requests) {
    if (!started) {
        if (spec.afterSeconds && t < *spec.afterSeconds) return false;
        if (spec.afterRequests && requests < *spec.afterRequests) return false;
        started = true;
        startSeconds = spec.afterSeconds.value_or(spec.afterRequests ? t : 0.0);
        startRequests = spec.afterRequests.value_or(spec.afterSeconds ? requests : 0);
    }
    if (spec.forSeconds && t >= startSeconds + *spec.forSeconds) return false;
    if (spec.forRequests && requests >= startRequests + *spec.forRequests) return false;
    return true;
}

}  // namespace pelmora::sim
