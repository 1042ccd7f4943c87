// One channel's signal, sampled in raw counts at t seconds (see
// SignalConfig): the value is rounded to the nearest count (halves away
// from zero) and held within -32768..32767.  A noise signal draws a new
// value at every sample.
#pragma once

#include <cstdint>

#include "sim/bench/BenchConfig.h"
#include "sim/bench/NoiseGenerator.h"

namespace pelmora::sim {

class SignalSampler {
public:
    explicit SignalSampler(const SignalConfig& signal) : config(signal), noise(signal.seed) {}

    int16_t Sample(double t);
    // Whether a sample depends on t (noise and constants do not).
    bool FollowsTime() const;

    // The count nearest to `value`, held within the 16-bit range.
    static int16_t ToCount(double value);

private:
    SignalConfig config;
    NoiseGenerator noise;
};

}  // namespace pelmora::sim
