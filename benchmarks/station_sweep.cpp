// A station's sweep of 16 network units (type 431, 16 channels each, on
// the simulated bench served over loopback UDP as `pelmora log --bench`
// serves them), every board on its own thread at once, beside each unit's
// GetAllSensors alone on one thread, measured in the same run, iteration
// by iteration.  Counters: the sweep, the slowest single unit, the sum of
// all sixteen (what reading them one after another costs), and the sweep
// over the slowest single one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/StationBench.h"
#include "src/api/Library.h"
#include "tools/pelmora/SimulatedBench.h"
#include "tools/pelmora/ToolPlatform.h"
#include "tools/pelmora/station/BoardThread.h"
#include "pelmora.h"

namespace {

using namespace pelmora;
using namespace pelmora::tool;
using Clock = std::chrono::steady_clock;

constexpr int Units = 16;

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void SweepOfSixteenUnits(benchmark::State& state) {
    LibraryLoad(ToolPlatform());
    {
        SimulatedBench bench(bench::UnitsBench(Units), SimulatedBench::UnitPlaces::AnyFreeLoopback);
        const station::StationSetup setup = bench::StationOfUnits(bench);
        SteadyLogClock clock;
        std::vector<std::unique_ptr<station::BoardReader>> readers;
        for (const station::BoardSetup& b : setup.boards) {
            readers.push_back(std::make_unique<station::BoardReader>(b, setup, false, clock));
        }
        station::Mailbox mailbox;
        std::vector<std::unique_ptr<station::BoardThread>> threads;
        for (std::size_t i = 0; i < readers.size(); ++i) {
            threads.push_back(std::make_unique<station::BoardThread>(*readers[i], i, mailbox));
        }
        const auto collect = [&mailbox](std::size_t n) {
            for (std::size_t got = 0; got < n;) got += mailbox.Take(std::chrono::seconds(1)).size();
        };
        collect(threads.size());  // attached and set up

        std::vector<double> values(32);
        double sweepSum = 0, slowestSum = 0, sequentialSum = 0;
        uint64_t sweep = 0;
        for (auto _ : state) {
            const Clock::time_point t0 = Clock::now();
            for (auto& t : threads) t->Dispatch(sweep);
            collect(threads.size());
            const Clock::duration sweepTime = Clock::now() - t0;
            ++sweep;
            state.SetIterationTime(std::chrono::duration<double>(sweepTime).count());

            double slowest = 0, sequential = 0;
            for (int slot = 0; slot < Units; ++slot) {
                const Clock::time_point s0 = Clock::now();
                GetAllSensors(slot, values.data());
                const double us = Microseconds(Clock::now() - s0);
                slowest = std::max(slowest, us);
                sequential += us;
            }
            sweepSum += Microseconds(sweepTime);
            slowestSum += slowest;
            sequentialSum += sequential;
        }
        const auto n = static_cast<double>(state.iterations());
        state.counters["sweep_us"] = sweepSum / n;
        state.counters["slowest_single_us"] = slowestSum / n;
        state.counters["one_after_another_us"] = sequentialSum / n;
        state.counters["sweep_over_slowest"] = sweepSum / slowestSum;
        state.counters["one_after_another_over_slowest"] = sequentialSum / slowestSum;
        for (int slot = 0; slot < Units; ++slot) {
            if (GetFaultFlags(slot) != 0) state.SkipWithError("a unit faulted");
        }
        threads.clear();
    }
    LibraryUnload();
}
BENCHMARK(SweepOfSixteenUnits)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
