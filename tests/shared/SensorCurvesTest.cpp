// The published curves of the linearised sensor types (docs/sensor-curves.csv,
// 512 points each) against the library, through DiagFunc0 as a program
// calls it: every count across each curve's range, and beyond both ends,
// converts as the documented rule gives it from the published points,
// scale and offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pelmora.h"

namespace {

struct PublishedCurve {
    int32_t type;
    double indexScale;   // table index per count
    double indexOffset;  // added after scaling
    int32_t firstCount;  // the range the points cover, in whole counts
    int32_t lastCount;
    double top;          // the largest value the conversion gives
};

// The constants docs/sensor-types.md publishes beside the table.
const PublishedCurve Curves[] = {
    {42, 7.50160256410256, -47469.641025641, 6328, 10696, 69.7917175292969},
    {43, 6.62870205534876, -44687.5577763392, 6742, 11684, 119.675742658989},
};

// sensor type -> its 512 points, from the CSV.
std::map<int32_t, std::vector<double>> ReadCsv() {
    std::map<int32_t, std::vector<double>> points;
    std::ifstream in(PELMORA_SENSOR_CURVES_CSV);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "sensor_type,point,index,count,value");
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string type, point, index, count, value;
        std::getline(fields, type, ',');
        std::getline(fields, point, ',');
        std::getline(fields, index, ',');
        std::getline(fields, count, ',');
        std::getline(fields, value, ',');
        std::vector<double>& curve = points[std::stoi(type)];
        EXPECT_EQ(std::stoi(point), static_cast<int>(curve.size())) << line;
        EXPECT_EQ(std::stoi(index), 64 * std::stoi(point)) << line;
        curve.push_back(std::stod(value));
    }
    return points;
}

// The documented rule: index = trunc(raw * scale + offset) clamped to
// 0..32703, then linear between the two points around it.
double ByTheRule(const std::vector<double>& p, const PublishedCurve& c, int32_t raw) {
    const double x = raw * c.indexScale + c.indexOffset;
    const double truncated = std::trunc(x);
    const int32_t i = truncated < 0 ? 0 : truncated > 32703 ? 32703 : static_cast<int32_t>(truncated);
    const auto s = static_cast<std::size_t>(i / 64);
    return p[s] + ((p[s + 1] - p[s]) * (i % 64)) * 0.015625;
}

TEST(SensorCurves, ThePublishedTableHas512PointsPerLinearisedType) {
    const auto points = ReadCsv();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.at(42).size(), 512u);
    EXPECT_EQ(points.at(43).size(), 512u);
    EXPECT_EQ(points.at(42).front(), -50.0);
    EXPECT_EQ(points.at(43).front(), -40.0);
}

TEST(SensorCurves, EveryCountConvertsByTheRuleFromThePublishedPoints) {
    const auto points = ReadCsv();
    for (const PublishedCurve& c : Curves) {
        const std::vector<double>& p = points.at(c.type);
        ASSERT_EQ(p.size(), 512u);
        for (int32_t raw = c.firstCount - 200; raw <= c.lastCount + 200; ++raw) {
            EXPECT_NEAR(DiagFunc0(0, c.type, raw), ByTheRule(p, c, raw), 1e-9) << "type " << c.type << ", raw " << raw;
        }
    }
}

TEST(SensorCurves, CountsBeyondTheRangeReadAsItsEnds) {
    const auto points = ReadCsv();
    for (const PublishedCurve& c : Curves) {
        for (int32_t raw : {-32768, 0, c.firstCount - 1}) {
            EXPECT_EQ(DiagFunc0(0, c.type, raw), points.at(c.type).front()) << "type " << c.type << ", raw " << raw;
        }
        for (int32_t raw : {c.lastCount + 1, 20000, 32767}) {
            EXPECT_NEAR(DiagFunc0(0, c.type, raw), c.top, 1e-12) << "type " << c.type << ", raw " << raw;
        }
    }
}

}  // namespace
