// Gaussian-like noise that is the same on every machine and C runtime for
// a seed.  The standard library's distributions are not fixed by the
// standard, its engines are: each value is drawn from std::mt19937_64
// (seeded with the seed) with integer arithmetic only, as the Irwin–Hall
// sum of 12 uniforms less 6 (mean 0, variance 1, within -6 to +6).  Each
// uniform is the top 32 bits of one 64-bit output; the twelve are summed
// as integers and the sum scaled by 2^-32, which is exact in a double, so
// no rounding of the C runtime's enters z.
#pragma once

#include <cstdint>
#include <random>

namespace pelmora::sim {

class NoiseGenerator {
public:
    explicit NoiseGenerator(uint64_t seed) : engine(seed) {}

    // The next standard value z.
    double Next() {
        constexpr int Uniforms = 12;
        int64_t sum = 0;
        for (int i = 0; i < Uniforms; ++i) sum += static_cast<int64_t>(engine() >> 32);
        constexpr int64_t Half = int64_t{Uniforms / 2} << 32;  // 6 in units of 2^-32
        return static_cast<double>(sum - Half) * 0x1p-32;
    }

private:
    std::mt19937_64 engine;
};

}  // namespace pelmora::sim
