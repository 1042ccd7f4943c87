#include "bench/SignalSampler.h"

#include <cmath>
#include <numbers>

namespace pelmora::sim {

namespace {

// Where t stands in its period, from 0 up to (not including) 1.
double PeriodFraction(const SignalSpec& s, double t) {
    const double x = t / s.period + s.phase;
    const double f = x - std::floor(x);
    return f < 1.0 ? f : 0.0;  // a value just below a whole number can round up to 1
}

}  // namespace

int16_t SignalSampler::ToCount(double value) {
    const double rounded = std::round(value);
    if (!(rounded > -32768.0)) return -32768;  // NaN too, though the parser lets none through
    if (rounded > 32767.0) return 32767;
    return static_cast<int16_t>(rounded);
}

bool SignalSampler::FollowsTime() const {
    return spec.kind == SignalSpec::Kind::Sine || spec.kind == SignalSpec::Kind::Square ||
           spec.kind == SignalSpec::Kind::Sawtooth;
}

int16_t SignalSampler::Sample(double t) {
    switch (spec.kind) {
        case SignalSpec::Kind::Raw: return spec.raw;
        case SignalSpec::Kind::Sine:
            return ToCount(spec.offset + spec.amplitude * std::sin(2.0 * std::numbers::pi * (t / spec.period + spec.phase)));
        case SignalSpec::Kind::Square:
            return ToCount(PeriodFraction(spec, t) < 0.5 ? spec.offset + spec.amplitude : spec.offset - spec.amplitude);
        case SignalSpec::Kind::Sawtooth:
            return ToCount(spec.offset - spec.amplitude + 2.0 * spec.amplitude * PeriodFraction(spec, t));
        case SignalSpec::Kind::Noise: return ToCount(spec.mean + spec.sigma * noise.Next());
    }
    return 0;
}

}  // namespace pelmora::sim
