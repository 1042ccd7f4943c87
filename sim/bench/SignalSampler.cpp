#include "sim/bench/SignalSampler.h"

#include <cmath>
#include <numbers>

namespace pelmora::sim {

namespace {

// Where t stands in its period, from 0 up to (not including) 1.
double PeriodFraction(const SignalConfig& s, double t) {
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
    return config.kind == SignalConfig::Kind::Sine || config.kind == SignalConfig::Kind::Square ||
           config.kind == SignalConfig::Kind::Sawtooth;
}

int16_t SignalSampler::Sample(double t) {
    switch (config.kind) {
        case SignalConfig::Kind::Raw: return config.raw;
        case SignalConfig::Kind::Sine:
            return ToCount(config.offset + config.amplitude * std::sin(2.0 * std::numbers::pi * (t / config.period + config.phase)));
        case SignalConfig::Kind::Square:
            return ToCount(PeriodFraction(config, t) < 0.5 ? config.offset + config.amplitude : config.offset - config.amplitude);
        case SignalConfig::Kind::Sawtooth:
            return ToCount(config.offset - config.amplitude + 2.0 * config.amplitude * PeriodFraction(config, t));
        case SignalConfig::Kind::Noise: return ToCount(config.mean + config.sigma * noise.Next());
    }
    return 0;
}

}  // namespace pelmora::sim
