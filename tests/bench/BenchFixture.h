// A bench from a bench file's text, on a test platform with a stepping
// clock: its simulated driver is the platform's, the library is loaded,
// and at the end every driver handle and registration must be given back
// with no malformed request seen.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "src/api/Library.h"
#include "sim/bench/Bench.h"
#include "sim/bench/BenchParser.h"
#include "pelmora.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora::test {

// The docs' example bench file (docs/examples/bench.toml).
inline std::string ExamplePath() {
    return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "docs" / "examples" / "bench.toml").string();
}

// The bench of a text that must parse.
inline sim::BenchConfig ConfigOf(std::string_view text) {
    sim::BenchParse parse = sim::ParseBenchText(text, "test.toml");
    for (const sim::BenchProblem& p : parse.problems) ADD_FAILURE() << p.Text();
    return parse.Ok() ? *parse.bench : sim::BenchConfig{};
}

class BenchFixture : public ::testing::Test {
protected:
    void SetUp() override { LibraryLoad(platform); }
    void TearDown() override {
        LibraryUnload();
        if (bench) {
            EXPECT_EQ(bench->Driver().OpenHandles(), 0);
            EXPECT_EQ(bench->Driver().Registrations(), 0u);
            EXPECT_THAT(bench->Driver().Errors(), ::testing::IsEmpty());
        }
        platform.UseDriver(nullptr);
    }

    // The bench on the platform's (stepping) clock.
    sim::Bench& Use(const sim::BenchConfig& config) {
        bench = std::make_unique<sim::Bench>(config, platform);
        platform.UseDriver(&bench->Driver());
        return *bench;
    }
    sim::Bench& Use(std::string_view text) { return Use(ConfigOf(text)); }

    // Moves the clock to `ms` after the library's load.
    void At(int64_t ms) { clock.Advance(ms - clock.Peek()); }

    TestPlatform platform;
    SteppingClock clock{0, 1};
    ScopedClock useClock{platform, clock};
    std::unique_ptr<sim::Bench> bench;
};

}  // namespace pelmora::test
