#include "src/convert/LinearisationTable.h"

#include <span>

#include "src/convert/FloatBits.h"

namespace pelmora {

namespace {

struct Breakpoint {
    double count;
    double value;
};

// A curve covers `width` counts from its first breakpoint c0; its header maps
// that interval onto indexes 0..32767 with a half-step offset:
//   indexScale = 32767 / width, indexOffset = 0.5 - c0 x indexScale,
// both kept to 15 significant digits.  They are written out as those digits
// here (and checked against the definition below), so the text-to-number
// step is the compiler's.
// The width is the stated constant, not the difference of the end counts:
// 11684.8 - 6741.6 is one unit in the last place short of 4943.2 in binary,
// which would move curve B's points by that much.
struct CurveDefinition {
    std::span<const Breakpoint> breakpoints;
    double width;
    double indexScale;
    double indexOffset;
};

// Curve A: counts 6328 .. 10696.
constexpr Breakpoint CurveABreakpoints[] = {
    {6328, -50}, {6808, -35}, {6976, -30}, {7136, -25}, {7304, -20},  {7480, -15},
    {7648, -10}, {8176, 5},   {8912, 25},  {9680, 45},  {10280, 60}, {10696, 70},
};
constexpr CurveDefinition CurveADefinition{CurveABreakpoints, 4368.0, 7.50160256410256, -47469.641025641};

// Curve B: counts 6741.6 .. 11684.8.
constexpr Breakpoint CurveBBreakpoints[] = {
    {6741.6, -40}, {6900.0, -35}, {7372.8, -20}, {7529.6, -15}, {7687.2, -10},
    {7843.2, -5},  {8000.0, 0},   {8468.0, 15},  {8623.2, 20},  {8776.0, 25},
    {8933.6, 30},  {9088.8, 35},  {9552.0, 50},  {10012.8, 65}, {10624.0, 85},
    {11080.0, 100}, {11231.2, 105}, {11383.2, 110}, {11533.6, 115}, {11684.8, 120},
};
constexpr CurveDefinition CurveBDefinition{CurveBBreakpoints, 4943.2, 6.62870205534876, -44687.5577763392};

// Whether `digits` is `exact` rounded to 15 significant digits: within half
// a unit of the 15th digit.
constexpr bool HoldsFifteenDigitsOf(double digits, double exact) {
    double leading = 1.0;  // the power of ten of the leading digit
    while (leading * 10.0 <= fp::Magnitude(exact)) leading *= 10.0;
    while (leading > fp::Magnitude(exact)) leading /= 10.0;
    const double halfUnit = leading * 5e-15;
    return fp::Magnitude(digits - exact) <= halfUnit * (1.0 + 1e-9);
}

constexpr bool HeaderMatches(const CurveDefinition& curve) {
    const double scale = 32767.0 / curve.width;
    return HoldsFifteenDigitsOf(curve.indexScale, scale) &&
           HoldsFifteenDigitsOf(curve.indexOffset, 0.5 - curve.breakpoints.front().count * scale);
}
static_assert(HeaderMatches(CurveADefinition) && HeaderMatches(CurveBDefinition));

// Value of the piecewise-linear curve through `bps` at `count`; beyond the
// last breakpoint the last segment is extended.
constexpr double CurveValue(std::span<const Breakpoint> bps, double count) {
    std::size_t seg = 0;
    while (seg + 2 < bps.size() && count > bps[seg + 1].count) ++seg;
    const Breakpoint& a = bps[seg];
    const Breakpoint& b = bps[seg + 1];
    return a.value + (count - a.count) * (b.value - a.value) / (b.count - a.count);
}

// Point k is the curve's value at count c0 + k x width / 512.
constexpr LinearisationTable Generate(const CurveDefinition& curve) {
    const double c0 = curve.breakpoints.front().count;
    LinearisationTable table{curve.indexScale, curve.indexOffset, {}};
    for (int k = 0; k < LinearisationPoints; ++k) {
        table.points[static_cast<std::size_t>(k)] =
            CurveValue(curve.breakpoints, c0 + k * curve.width / LinearisationPoints);
    }
    return table;
}

}  // namespace

constinit const LinearisationTable CurveATable = Generate(CurveADefinition);
constinit const LinearisationTable CurveBTable = Generate(CurveBDefinition);

}  // namespace pelmora
