// The two non-linear scales (sensor types 42 and 43).  Each curve is a
// 512-point table generated once, in double precision, from the curve's
// breakpoints; a raw count is mapped onto table indexes 0..32767 and
// interpolated between points 64 index steps apart.
#pragma once

#include <array>
#include <cstdint>

namespace pelmora {

inline constexpr int LinearisationPoints = 512;

struct LinearisationTable {
    double indexScale;   // table index per raw count
    double indexOffset;  // added after scaling
    std::array<double, LinearisationPoints> points;  // point k at index 64 k

    double Convert(int16_t raw) const;
};

const LinearisationTable& CurveA();  // sensor type 42
const LinearisationTable& CurveB();  // sensor type 43

}  // namespace pelmora
