// The commands that carry doubles, on a type 431 board of the simulated unit
// (host/ionet_bench_unit, reached through Wine's sockets), called in the
// floating-point states of three kinds of host program: readings in units,
// the gage calibration value written and read back (both WireFloat
// directions), Calibrate, the coefficients.  Every result has the same bits
// in every state, no call changes the host's state or leaves an exception
// for it, and hostile doubles in a host with exceptions unmasked get the
// library's safe answers without raising one.
//
// run-ionet-end-to-end.sh starts the unit and passes its address in
// PELMORA_IONET_UNIT; without it these tests skip.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/support/HostileDoubles.h"
#include "tests/windows/HostFpState.h"
#include "tests/windows/LoadedModule.h"
#include "tests/windows/SimulatedUnits.h"
#include "tests/windows/host/IoNetBench.h"

namespace pelmora::wintest {
namespace {

constexpr int32_t Slot = 9;

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

std::string Digits(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

class IoNetHostStates : public LoadedModule {
protected:
    void SetUp() override {
        const std::string unitText = UnitAddressText(BenchUnitVariable);
        if (unitText.empty()) GTEST_SKIP() << "PELMORA_IONET_UNIT names no simulated unit";
        LoadedModule::SetUp();
        if (HasFatalFailure()) return;
        const uint32_t unit = Fn().InetAtoN(unitText.c_str());
        ASSERT_EQ(Fn().SetBoardAttr(Slot, bench::UnitType, unit), 1) << "faults 0x" << std::hex
                                                                      << Fn().GetFaultFlags(Slot);
    }
    void TearDown() override {
        if (dll) {
            EXPECT_EQ(Fn().GetFaultFlags(Slot), 0u);
        }
        LoadedModule::TearDown();
    }

    // One caller per host state, in the order of HostStates.
    std::array<HostCaller, 3> callers{HostCaller(HostStates[0]), HostCaller(HostStates[1]),
                                      HostCaller(HostStates[2])};

    void ExpectNoStateProblems() const {
        for (const HostCaller& c : callers) EXPECT_EQ(c.ProblemCount(), 0) << c.State().name << "\n" << c.Report();
    }

    FpExceptionReport exceptions;
};

// Sensor types per channel: both curves, scales above and below one, the
// type every channel has after attach.
constexpr std::array<int16_t, 8> ReadingTypes{42, 43, 28, 29, 2, 26, 9, 41};

TEST_F(IoNetHostStates, ReadingsHaveTheSameBitsInEveryState) {
    const Exports& f = Fn();
    for (int32_t c = 0; c < bench::ChannelCount; ++c) f.SetSensorType(Slot, c, ReadingTypes[static_cast<std::size_t>(c % 8)]);
    std::array<std::array<double, 32>, 3> all{};
    std::array<std::array<double, bench::ChannelCount>, 3> single{};
    std::array<std::array<double, bench::ModuleCount>, 3> ambient{};
    for (std::size_t s = 0; s < callers.size(); ++s) {
        HostCaller& call = callers[s];
        call("GetAllSensors", f.GetAllSensors, Slot, all[s].data());
        for (int32_t c = 0; c < bench::ChannelCount; ++c) {
            const auto i = static_cast<std::size_t>(c);
            single[s][i] = call("GetSensorData", f.GetSensorData, Slot, c);
            const double converted = call("DiagFunc0", f.DiagFunc0, 0, ReadingTypes[i % 8], bench::RawCount(c));
            EXPECT_EQ(Bits(single[s][i]), Bits(converted)) << call.State().name << " channel " << c;
            EXPECT_EQ(Bits(all[s][i]), Bits(converted)) << call.State().name << " channel " << c;
        }
        for (int32_t g = 0; g < bench::ModuleCount; ++g) {
            ambient[s][static_cast<std::size_t>(g)] = call("GetAmbientTemp", f.GetAmbientTemp, Slot, g);
        }
    }
    for (std::size_t s = 1; s < callers.size(); ++s) {
        for (std::size_t c = 0; c < single[0].size(); ++c) {
            EXPECT_EQ(Bits(single[s][c]), Bits(single[0][c])) << callers[s].State().name << " channel " << c;
        }
        for (std::size_t g = 0; g < ambient[0].size(); ++g) {
            EXPECT_EQ(Bits(ambient[s][g]), Bits(ambient[0][g])) << callers[s].State().name << " group " << g;
        }
    }
    EXPECT_NEAR(ambient[0][0], bench::AmbientTenths(0) * 0.1, 1e-12);
    ExpectNoStateProblems();
}

// The unit keeps the four WireFloat bytes SetGageCal sends and answers them
// to GetGageCal: what comes back shows the encoding and the decoding.
TEST_F(IoNetHostStates, GageValuesRoundTripWithTheSameBitsInEveryState) {
    struct Case {
        double value;
        // What GetGageCal gives back, bit for bit; none where only the
        // sameness across states is checked.
        std::optional<double> readBack;
    };
    const std::array<Case, 12> cases{{
        {1.0, 1.0},
        {-5.0, -5.0},
        {0.1, 0.09999999403953552},  // the mantissa truncated to 24 bits
        {123.456, 123.45599365234375},
        {0x1p100, 1.33e36},          // exponent byte 229: the firmware decoder's largest value
        {0x1p-101, 0x1p-101},
        {1e-40, 0.0},                // below 2^-127: sent as zero, read back as +0
        {1.0 / 3.0, std::nullopt},
        {-0.0123456789, std::nullopt},
        {65535.75, 65535.75},
        {-3.0e29, std::nullopt},
        {2.718281828459045, std::nullopt},
    }};
    const Exports& f = Fn();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto channel = static_cast<int32_t>(i % bench::ChannelCount);
        const auto word = static_cast<int16_t>(0x1111 * (i + 1));
        std::array<double, 3> value{};
        value.fill(-1.0);  // so that a value never written does not pass for a zero read back
        for (std::size_t s = 0; s < callers.size(); ++s) {
            int16_t readWord = 0;
            callers[s]("SetGageCal", f.SetGageCal, Slot, channel, cases[i].value, word);
            callers[s]("GetGageCal", f.GetGageCal, Slot, channel, &value[s], &readWord);
            EXPECT_EQ(readWord, word) << callers[s].State().name;
        }
        EXPECT_EQ(Bits(value[1]), Bits(value[0])) << Digits(cases[i].value) << ": " << Digits(value[1]);
        EXPECT_EQ(Bits(value[2]), Bits(value[0])) << Digits(cases[i].value) << ": " << Digits(value[2]);
        if (cases[i].readBack) {
            EXPECT_EQ(Bits(value[0]), Bits(*cases[i].readBack)) << Digits(cases[i].value) << ": " << Digits(value[0]);
        }
    }
    ExpectNoStateProblems();
}

// The unit answers Calibrate with the count it was sent: as a word in mode 3,
// as a WireFloat in the other modes.
TEST_F(IoNetHostStates, CalibrateSendsTheSameCountInEveryState) {
    struct Case {
        int16_t sensorType;
        double value;
        int32_t mode;
        int16_t count;
    };
    const std::array<Case, 9> cases{{
        {26, 1234.0, 3, 1234},
        {26, 1234.0, 1, 1234},
        // 0.0045 / 0.0005 is just below 9; in double precision it rounds to 9.
        {2, 0.0045, 3, 9},
        {2, 0.0045, 1, 9},
        {2, 40.0, 1, 32767},
        {2, -17.0, 3, -32768},
        {42, 10.0, 3, 80},  // the curve types divide by their plain scale
        {29, -62.5, 3, -2},
        {3, 0.7, 1, 3499},
    }};
    const Exports& f = Fn();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto channel = static_cast<int32_t>(i % bench::ChannelCount);
        f.SetSensorType(Slot, channel, c.sensorType);
        for (HostCaller& call : callers) {
            const double answer = call("Calibrate", f.Calibrate, Slot, channel, c.mode, c.value);
            EXPECT_EQ(Bits(answer), Bits(static_cast<double>(c.count)))
                << call.State().name << ": type " << c.sensorType << " value " << Digits(c.value) << " mode " << c.mode
                << " answered " << Digits(answer);
        }
    }
    ExpectNoStateProblems();
}

// Coefficients go out as three WireFloats, encoded as the gage value is
// (whose bytes the round trip above shows); here they go out in every state.
TEST_F(IoNetHostStates, CoefficientsInEveryState) {
    const Exports& f = Fn();
    for (HostCaller& call : callers) {
        call("SetCoefficients", f.SetCoefficients, Slot, 1, 1.0, -5.0, 0.5);
        call("SetCoefficients", f.SetCoefficients, Slot, 12, 0.1, 123.456, -1e-40);
    }
    ExpectNoStateProblems();
}

TEST_F(IoNetHostStates, HostileDoublesInAHostWithExceptionsUnmasked) {
    const Exports& f = Fn();
    HostCaller call(UnmaskedHost);
    constexpr int32_t Channel = 4;
    constexpr int16_t Word = 0x0102;
    f.SetSensorType(Slot, Channel, 26);  // 1.0 per count
    for (const hostile::Double& h : hostile::Doubles) {
        SCOPED_TRACE(h.name);
        const double expectedCount = hostile::CountOf(h.kind);
        EXPECT_EQ(Bits(call("Calibrate", f.Calibrate, Slot, Channel, 3, h.value)), Bits(expectedCount));
        EXPECT_EQ(Bits(call("Calibrate", f.Calibrate, Slot, Channel, 1, h.value)), Bits(expectedCount));
        call("SetCoefficients", f.SetCoefficients, Slot, Channel, h.value, h.value, h.value);
        double value = -1.0;
        int16_t word = 0;
        call("SetGageCal", f.SetGageCal, Slot, Channel, h.value, Word);
        call("GetGageCal", f.GetGageCal, Slot, Channel, &value, &word);
        EXPECT_EQ(Bits(value), Bits(hostile::WireReadBackOf(h.kind))) << Digits(value);
        EXPECT_EQ(word, Word);
    }
    EXPECT_EQ(call.ProblemCount(), 0) << call.State().name << "\n" << call.Report();
}

}  // namespace
}  // namespace pelmora::wintest
