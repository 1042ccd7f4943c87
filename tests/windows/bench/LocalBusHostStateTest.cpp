// Local-bus boards in the floating-point states of three kinds of host
// program, on 32-bit Windows: a test program that links the static core
// with the simulated driver and boards (the DLL itself only reaches the
// kernel's driver).  The alternate set computes its span's gain factors
// from a zero reading and takes its coefficients as saturated words; the
// standard set sends its coefficients as WireFloats.  What reaches the
// board is the same in every state, no call changes the host's state or
// leaves an exception for it, and hostile doubles in a host with
// exceptions unmasked get the library's safe answers without raising one.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "tests/support/HostileDoubles.h"
#include "tests/windows/HostFpState.h"
#include "src/api/Library.h"
#include "src/convert/WireFormat.h"
#include "sim/driver/SimDriver.h"
#include "sim/firmware/BoardFirmware.h"
#include "pelmora.h"
#include "sim/platform/BenchPlatform.h"

namespace pelmora::wintest {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t Base = 0x280;
constexpr int16_t GageType = 26;  // 1.0 per count; the gain starts at 28 x 10000

class LocalBusHostStates : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseDriver(&driver);
        LibraryLoad(platform);
    }
    void TearDown() override {
        LibraryUnload();
        EXPECT_EQ(driver.OpenHandles(), 0);
        EXPECT_TRUE(driver.Errors().empty());
    }

    // A new board of `type` in slot 0, at a range of its own.
    sim::BoardFirmware& Attached(int16_t type) {
        const uint32_t base = Base + 0x10 * static_cast<uint32_t>(firmware.size());
        sim::BoardFirmware& fw = *firmware.emplace_back(std::make_unique<sim::BoardFirmware>(type));
        driver.PlacePortBoard(base, fw);
        EXPECT_EQ(SetBoardAttr(0, type, base), 1);
        ResetBoard(0);
        EXPECT_EQ(GetFaultFlags(0), 0u);
        fw.ClearLog();
        return fw;
    }

    std::array<HostCaller, 3> callers{HostCaller(HostStates[0]), HostCaller(HostStates[1]),
                                      HostCaller(HostStates[2])};
    void ExpectNoStateProblems() const {
        for (const HostCaller& c : callers) EXPECT_EQ(c.ProblemCount(), 0) << c.State().name << "\n" << c.Report();
    }

    sim::SimDriver driver;
    sim::BenchPlatform platform;
    std::deque<std::unique_ptr<sim::BoardFirmware>> firmware;
    FpExceptionReport exceptions;
};

struct SpanCase {
    const char* name;
    int16_t zeroRaw;
    int16_t spanRaw;
    int16_t span;
    std::array<int16_t, 2> gain;  // multiplier, mantissa
};

// G = span / (reading - zero) x 280000 in double precision; the mantissa
// G / m truncated.  The second and third cases land within an extended
// precision's reach of a whole mantissa, where 64-bit x87 precision gives
// 32760 and 31199.
constexpr std::array<SpanCase, 6> SpanCases{{
    {"G = 560000", 100, 1100, 2000, {18, 31111}},
    {"G = 351 / 25 x 280000", 100, 125, 351, {120, 32759}},
    {"G = 78 / 50 x 280000", 100, 150, 78, {14, 31200}},
    {"negative G", 100, -180, 100, {-2, -15536}},
    {"reading equals zero", 100, 100, 2000, {0, 0}},
    {"multiplier 0", 100, 107, -1, {0, 0}},
}};

// Zero, then span, on channel 0 set to the gage type; the gain factors as
// the board received them.
std::array<int16_t, 2> SpanInState(HostCaller& call, sim::BoardFirmware& fw, const SpanCase& c) {
    call("SetSensorType", SetSensorType, 0, 0, GageType);
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = c.zeroRaw; });
    call("SetGageZero", SetGageZero, 0, 0);
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = c.spanRaw; });
    call("SetGageSpan", SetGageSpan, 0, 0, c.span);
    const sim::ChannelSetup setup = fw.Channel(0);
    EXPECT_EQ(setup.sensorParams[2], 350);
    EXPECT_EQ(setup.tareValue, c.span);
    return {setup.sensorParams[0], setup.sensorParams[1]};
}

TEST_F(LocalBusHostStates, AlternateSetSpanGainsAreTheSameInEveryState) {
    for (int16_t type : {int16_t{540}, int16_t{541}, int16_t{542}, int16_t{543}}) {
        sim::BoardFirmware& fw = Attached(type);
        for (const SpanCase& c : SpanCases) {
            for (HostCaller& call : callers) {
                EXPECT_EQ(SpanInState(call, fw, c), c.gain) << type << " " << c.name << " in " << call.State().name;
            }
        }
        EXPECT_EQ(GetFaultFlags(0), 0u);
    }
    ExpectNoStateProblems();
}

TEST_F(LocalBusHostStates, AlternateSetCoefficientsAndCalibrateInEveryState) {
    sim::BoardFirmware& fw = Attached(540);
    SetSensorType(0, 4, 2);  // 0.0005 per count
    for (HostCaller& call : callers) {
        call("SetCoefficients", SetCoefficients, 0, 3, 1.0, -2.5, 40000.0);
        EXPECT_EQ(fw.Channel(3).sensorParams, (std::array<int16_t, 3>{1, -2, 32767})) << call.State().name;
        call("SetCoefficients", SetCoefficients, 0, 3, 0.9999999999999999, -32768.5, 32767.99);
        EXPECT_EQ(fw.Channel(3).sensorParams, (std::array<int16_t, 3>{0, -32768, 32767})) << call.State().name;
        // 0.0045 / 0.0005 is just below 9; in double precision it rounds to 9.
        EXPECT_EQ(call("Calibrate", Calibrate, 0, 4, 3, 0.0045), 9.0) << call.State().name;
        EXPECT_EQ(fw.LastCalibrate().count, 9) << call.State().name;
    }
    ExpectNoStateProblems();
}

TEST_F(LocalBusHostStates, StandardSetCoefficientBytesAreTheSameInEveryState) {
    sim::BoardFirmware& fw = Attached(213);
    struct Case {
        std::array<double, 3> values;
        Bytes sent;
    };
    const Case cases[] = {
        {{1.0, -5.0, 0.5}, {0xC1, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0xA0, 0x83, 0x00, 0x00, 0x00, 0x80}},
        {{0.1, 123.456, 1e-40}, {0xC1, 0xCC, 0xCC, 0x4C, 0x7D, 0x78, 0xE9, 0x76, 0x87, 0x00, 0x00, 0x00, 0x00}},
        {{0x1p100, -0x1p-127, 1.0 / 3.0}, {0xC1, 0x00, 0x00, 0x00, 0xE5, 0x00, 0x00, 0x80, 0x02, 0xAA, 0xAA, 0x2A, 0x7F}},
    };
    for (const Case& c : cases) {
        for (HostCaller& call : callers) {
            fw.ClearLog();
            call("SetCoefficients", SetCoefficients, 0, 1, c.values[0], c.values[1], c.values[2]);
            EXPECT_EQ(fw.Commands(), std::vector<Bytes>{c.sent}) << call.State().name;
        }
    }
    ExpectNoStateProblems();
}

TEST_F(LocalBusHostStates, HostileDoublesInAHostWithExceptionsUnmasked) {
    sim::BoardFirmware& alt = Attached(542);
    HostCaller call(UnmaskedHost);
    for (const hostile::Double& h : hostile::Doubles) {
        SCOPED_TRACE(h.name);
        const int16_t count = hostile::CountOf(h.kind);
        call("SetCoefficients", SetCoefficients, 0, 5, h.value, h.value, h.value);
        EXPECT_EQ(alt.Channel(5).sensorParams, (std::array<int16_t, 3>{count, count, count}));
        EXPECT_EQ(call("Calibrate", Calibrate, 0, 6, 3, h.value), count);
        EXPECT_EQ(alt.LastCalibrate().count, count);
    }
    for (const SpanCase& c : SpanCases) EXPECT_EQ(SpanInState(call, alt, c), c.gain) << c.name;

    sim::BoardFirmware& standard = Attached(213);
    for (const hostile::Double& h : hostile::Doubles) {
        SCOPED_TRACE(h.name);
        standard.ClearLog();
        call("SetCoefficients", SetCoefficients, 0, 2, h.value, 1.0, h.value);
        const Bytes sent = standard.Commands().at(0);
        ASSERT_EQ(sent.size(), 13u);
        for (std::size_t at : {std::size_t{1}, std::size_t{9}}) {
            const double wire = DecodeWireFloat({sent[at], sent[at + 1], sent[at + 2], sent[at + 3]});
            EXPECT_EQ(std::bit_cast<uint64_t>(wire), std::bit_cast<uint64_t>(hostile::WireReadBackOf(h.kind)));
        }
    }
    EXPECT_EQ(call.ProblemCount(), 0) << call.State().name << "\n" << call.Report();
}

}  // namespace
}  // namespace pelmora::wintest
