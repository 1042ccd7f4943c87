// Channel signals: each kind against its formula at chosen instants, the
// rounding and the 16-bit limits, the noise sequence of a seed, and the
// signals read through the library on a bench whose clock stands still.
#include <array>
#include <cmath>
#include <vector>

#include "tests/bench/BenchFixture.h"
#include "sim/bench/NoiseGenerator.h"
#include "sim/bench/SignalSampler.h"

namespace pelmora::test {
namespace {

using sim::SignalSampler;
using sim::SignalConfig;
using Kind = SignalConfig::Kind;

SignalConfig Periodic(Kind kind, double amplitude, double period, double offset = 0.0, double phase = 0.0) {
    SignalConfig s;
    s.kind = kind;
    s.amplitude = amplitude;
    s.period = period;
    s.offset = offset;
    s.phase = phase;
    return s;
}

struct Instant {
    double t;
    int16_t count;
};

struct SignalCase {
    const char* name;
    SignalConfig signal;
    std::vector<Instant> instants;
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, FollowTheirFormulaAtChosenInstants) {
    SignalSampler sampler(GetParam().signal);
    for (const Instant& at : GetParam().instants) EXPECT_EQ(sampler.Sample(at.t), at.count) << "t = " << at.t;
}

// Expected counts worked out by hand from the formulas of docs/bench-files.md.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Signals,
    ::testing::Values(
        SignalCase{"Raw", [] { SignalConfig s; s.raw = -1234; return s; }(), {{0.0, -1234}, {99.9, -1234}}},
        // 8000 sin(2 pi t / 2): 0, 8000 sin(pi/4) = 5656.85, 8000, 0, -8000.
        SignalCase{"Sine", Periodic(Kind::Sine, 8000, 2.0), {{0.0, 0}, {0.25, 5657}, {0.5, 8000}, {1.0, 0}, {1.5, -8000}, {2.5, 8000}}},
        // A quarter period of phase starts at the top; the offset shifts it all.
        SignalCase{"SineWithPhaseAndOffset", Periodic(Kind::Sine, 1000, 4.0, 100, 0.25), {{0.0, 1100}, {1.0, 100}, {2.0, -900}}},
        // First half of each period offset + amplitude, second half offset - amplitude.
        SignalCase{"Square", Periodic(Kind::Square, 1000, 0.5, 500),
                   {{0.0, 1500}, {0.2, 1500}, {0.25, -500}, {0.49, -500}, {0.5, 1500}, {10.3, -500}}},
        SignalCase{"SquareWithPhase", Periodic(Kind::Square, 10, 1.0, 0, 0.5), {{0.0, -10}, {0.5, 10}}},
        // From offset - amplitude up to offset + amplitude over each period;
        // a quarter of phase starts a quarter of the way up.
        SignalCase{"Sawtooth", Periodic(Kind::Sawtooth, 16000, 10.0, 0, 0.25),
                   {{0.0, -8000}, {2.5, 0}, {5.0, 8000}, {7.4999, 16000}, {7.5, -16000}, {12.5, 0}}},
        // The count is held within 16 bits.
        SignalCase{"Clamped", Periodic(Kind::Sine, 40000, 1.0), {{0.25, 32767}, {0.75, -32768}, {0.0, 0}}},
        // Nearest count, halves away from zero: 0.5 + 2 = 2.5 up to 3; 0.5 - 3 = -2.5 down to -3.
        SignalCase{"RoundsToNearest", Periodic(Kind::Square, 2.0, 1.0, 0.5), {{0.1, 3}, {0.9, -2}}},
        SignalCase{"RoundsHalvesAwayFromZero", Periodic(Kind::Square, 3.0, 1.0, 0.5), {{0.1, 4}, {0.9, -3}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SignalCounts, RoundToNearestAndHoldWithin16Bits) {
    EXPECT_EQ(SignalSampler::ToCount(2.5), 3);
    EXPECT_EQ(SignalSampler::ToCount(-2.5), -3);
    EXPECT_EQ(SignalSampler::ToCount(2.4999), 2);
    EXPECT_EQ(SignalSampler::ToCount(32767.4), 32767);
    EXPECT_EQ(SignalSampler::ToCount(32767.6), 32767);
    EXPECT_EQ(SignalSampler::ToCount(-32768.6), -32768);
    EXPECT_EQ(SignalSampler::ToCount(1e12), 32767);
}

SignalConfig Noise(double mean, double sigma, uint64_t seed) {
    SignalConfig s;
    s.kind = Kind::Noise;
    s.mean = mean;
    s.sigma = sigma;
    s.seed = seed;
    return s;
}

// The first values for seed 7, worked out with an implementation of the
// 64-bit Mersenne Twister written apart from this one (checked against the
// standard's 10000th output for the default seed) and exact fractions.
TEST(Noise, SequenceOfSeed7IsPinned) {
    sim::NoiseGenerator z(7);
    const double expected[] = {0.9696097110863775, -0.04523327783681452, -0.8751481634099036, -1.386253565782681,
                               -0.9272585501894355, -1.0123019635211676, -1.4804296540096402, -0.09947342658415437};
    for (double e : expected) EXPECT_EQ(z.Next(), e);
    SignalSampler channel(Noise(9000, 40, 7));
    const int16_t counts[] = {9039, 8998, 8965, 8945, 8963, 8960, 8941, 8996};
    for (int16_t c : counts) EXPECT_EQ(channel.Sample(123.0), c) << "noise does not depend on t";
}

TEST(Noise, SameSeedSameSequenceOtherSeedOther) {
    SignalSampler a(Noise(0, 1000, 42));
    SignalSampler b(Noise(0, 1000, 42));
    SignalSampler c(Noise(0, 1000, 43));
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        const int16_t x = a.Sample(0.0);
        EXPECT_EQ(x, b.Sample(5.0));
        differ += x != c.Sample(0.0) ? 1 : 0;
    }
    EXPECT_GT(differ, 90);
}

TEST(Noise, HasMeanZeroVarianceOneWithinSixSigma) {
    sim::NoiseGenerator z(1);
    constexpr int N = 200000;
    double sum = 0.0;
    double squares = 0.0;
    double extreme = 0.0;
    for (int i = 0; i < N; ++i) {
        const double v = z.Next();
        sum += v;
        squares += v * v;
        extreme = std::max(extreme, std::fabs(v));
    }
    const double mean = sum / N;
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(squares / N - mean * mean, 1.0, 0.01);
    EXPECT_LT(extreme, 6.0);
    EXPECT_GT(extreme, 3.5);
}

// Through the library: a port board whose channels carry one signal of each
// kind, read with DiagFunc1 (every channel's raw count in one read-all) at
// instants of a clock that stands still between them.
class SignalsThroughTheLibrary : public BenchFixture {
protected:
    std::array<int16_t, 16> ReadAt(int64_t ms) {
        At(ms);
        std::array<int16_t, 16> raw{};
        DiagFunc1(0, raw.data());
        EXPECT_EQ(GetFaultFlags(0), 0u);
        return raw;
    }
};

TEST_F(SignalsThroughTheLibrary, EveryKindAtChosenInstants) {
    clock.SetStep(0);
    Use(R"(
[[board]]
type = 213
address = 0x300
channel.default = { raw = 7 }
channel.0 = { raw = 1234 }
channel.1 = { signal = "sine", amplitude = 8000, offset = 0, period = 2.0 }
channel.2 = { signal = "noise", mean = 9000, sigma = 40, seed = 7 }
channel.3 = { signal = "square", amplitude = 1000, offset = 500, period = 0.5 }
channel.4 = { signal = "sawtooth", amplitude = 16000, period = 10.0, phase = 0.25 }
)");
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    ResetBoard(0);
    struct Expect {
        int64_t ms;
        int16_t sine, noise, square, saw;
    };
    // The noise channel draws one value per reading: 9039, 8998, 8965.
    const Expect reads[] = {{500, 8000, 9039, 1500, -6400}, {1250, -5657, 8998, -500, -4000}, {1500, -8000, 8965, 1500, -3200}};
    for (const Expect& e : reads) {
        const auto raw = ReadAt(e.ms);
        EXPECT_EQ(raw[0], 1234);
        EXPECT_EQ(raw[1], e.sine) << e.ms << " ms";
        EXPECT_EQ(raw[2], e.noise) << e.ms << " ms";
        EXPECT_EQ(raw[3], e.square) << e.ms << " ms";
        EXPECT_EQ(raw[4], e.saw) << e.ms << " ms";
        for (std::size_t ch = 5; ch < 16; ++ch) EXPECT_EQ(raw[ch], 7) << "channel.default";
    }
    // A single read samples the signal at its own instant.
    At(2500);
    EXPECT_EQ(DiagFunc2(0, 1), 8000);
}

TEST_F(SignalsThroughTheLibrary, UnitModulesCarryTheUnitsChannels) {
    clock.SetStep(0);
    sim::Bench& b = Use(R"(
[[unit]]
type = 431
address = "127.0.0.2"
channel.default = { raw = 250 }
channel.9 = { signal = "square", amplitude = 100, period = 1.0 }
)");
    sim::BoardFirmware& module1 = b.Unit(0).Module(1);
    EXPECT_EQ(module1.ChannelCount(), 8);
    // Channel 9 of the unit is channel 1 of module 1: sampled by the module's
    // read command at the bench's time.
    const std::vector<uint8_t> readChannel1{0x01};
    At(100);
    EXPECT_EQ(module1.Execute(readChannel1), (std::vector<uint8_t>{0x00, 0x64}));  // +100
    At(600);
    EXPECT_EQ(module1.Execute(readChannel1), (std::vector<uint8_t>{0xFF, 0x9C}));  // -100
    EXPECT_EQ(b.Unit(0).Module(0).Execute(readChannel1), (std::vector<uint8_t>{0x00, 0xFA}));  // 250
}

}  // namespace
}  // namespace pelmora::test
