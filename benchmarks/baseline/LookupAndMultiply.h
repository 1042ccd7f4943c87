// The least a conversion can cost: a range check of the sensor type, a table
// lookup and a multiply, with the export's signature.  The benchmark calls
// it compiled into its own program and compiled into a shared library of
// its own, beside DiagFunc0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmora::bench {

inline constexpr int16_t PlainTypes = 42;

inline constexpr std::array<double, PlainTypes> BaselineScales = [] {
    std::array<double, PlainTypes> scales{};
    for (std::size_t t = 0; t < scales.size(); ++t) scales[t] = 0.0005 * static_cast<double>(t + 1);
    return scales;
}();

inline double LookupAndMultiplyBody(int32_t sensorType, int32_t raw) {
    const auto type = static_cast<uint16_t>(sensorType);
    if (type >= PlainTypes) return 0.0;
    return static_cast<int16_t>(raw) * BaselineScales[type];
}

}  // namespace pelmora::bench

// The name the benchmark looks up in the baseline's shared library.
#define PELMORA_BASELINE_SYMBOL "LookupAndMultiply"
