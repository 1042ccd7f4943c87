#include "convert/LinearisationTable.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace pelmora {

namespace {

struct Breakpoint {
    double count;
    double value;
};

// Each curve covers `width` counts from its first breakpoint.  The width is
// the stated constant, not the difference of the end counts: 11684.8 - 6741.6
// is one unit in the last place short of 4943.2 in binary, which would move
// curve B's points by that much.
struct CurveDefinition {
    std::span<const Breakpoint> breakpoints;
    double width;
};

// Curve A: counts 6328 .. 10696.
constexpr Breakpoint CurveABreakpoints[] = {
    {6328, -50}, {6808, -35}, {6976, -30}, {7136, -25}, {7304, -20},  {7480, -15},
    {7648, -10}, {8176, 5},   {8912, 25},  {9680, 45},  {10280, 60}, {10696, 70},
};

// Curve B: counts 6741.6 .. 11684.8.
constexpr Breakpoint CurveBBreakpoints[] = {
    {6741.6, -40}, {6900.0, -35}, {7372.8, -20}, {7529.6, -15}, {7687.2, -10},
    {7843.2, -5},  {8000.0, 0},   {8468.0, 15},  {8623.2, 20},  {8776.0, 25},
    {8933.6, 30},  {9088.8, 35},  {9552.0, 50},  {10012.8, 65}, {10624.0, 85},
    {11080.0, 100}, {11231.2, 105}, {11383.2, 110}, {11533.6, 115}, {11684.8, 120},
};

// The header constants are kept to 15 significant digits.
double ToFifteenDigits(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", x);
    return std::strtod(text, nullptr);
}

// Value of the piecewise-linear curve through `bps` at `count`; beyond the
// last breakpoint the last segment is extended.
double CurveValue(std::span<const Breakpoint> bps, double count) {
    std::size_t seg = 0;
    while (seg + 2 < bps.size() && count > bps[seg + 1].count) ++seg;
    const Breakpoint& a = bps[seg];
    const Breakpoint& b = bps[seg + 1];
    return a.value + (count - a.count) * (b.value - a.value) / (b.count - a.count);
}

LinearisationTable Generate(const CurveDefinition& curve) {
    const std::span<const Breakpoint> bps = curve.breakpoints;
    const double c0 = bps.front().count;
    const double width = curve.width;
    LinearisationTable table{};
    table.indexScale = ToFifteenDigits(32767.0 / width);
    table.indexOffset = ToFifteenDigits(0.5 - c0 * (32767.0 / width));
    for (int k = 0; k < LinearisationPoints; ++k) {
        table.points[static_cast<std::size_t>(k)] = CurveValue(bps, c0 + k * width / LinearisationPoints);
    }
    return table;
}

}  // namespace

double LinearisationTable::Convert(int16_t raw) const {
    constexpr int LastIndex = (LinearisationPoints - 1) * 64 - 1;  // 32703
    const double x = raw * indexScale + indexOffset;
    // |x| stays far inside the int range for any 16-bit count; the cast
    // discards the fraction (toward zero) as the boards' firmware does.
    int i = static_cast<int>(x);
    if (i < 0) i = 0;
    if (i > LastIndex) i = LastIndex;
    const auto s = static_cast<std::size_t>(i / 64);
    const int f = i % 64;
    return points[s] + ((points[s + 1] - points[s]) * f) * 0.015625;
}

const LinearisationTable& CurveA() {
    static const LinearisationTable table = Generate({CurveABreakpoints, 4368.0});
    return table;
}

const LinearisationTable& CurveB() {
    static const LinearisationTable table = Generate({CurveBBreakpoints, 4943.2});
    return table;
}

}  // namespace pelmora
