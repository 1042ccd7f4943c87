// 100 sweeps a second of 16 boards x 16 channels (network units of type
// 431 on the simulated bench, over loopback UDP) into SQLite and CSV at
// once, the whole process held to 2 cores, for a minute
// (PELMORA_STATION_SECONDS to change it): the sweeps made, the board reads
// missing (a board still busy at a due time) and the sweeps skipped (the
// run itself late), and the CPU per sweep.  The simulated units' servers
// run in this process, so their CPU is counted too: real units spend
// theirs elsewhere.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/StationBench.h"
#include "src/api/Library.h"
#include "tools/pelmora/ToolPlatform.h"
#include "tools/pelmora/station/StationRun.h"

namespace {

using namespace pelmora;
using namespace pelmora::tool;

// The first two processors this process may run on; false when it has fewer.
bool HoldToTwoCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (std::size_t cpu = 0; cpu < static_cast<std::size_t>(CPU_SETSIZE) && taken < 2; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &two);
        ++taken;
    }
    return taken == 2 && sched_setaffinity(0, sizeof two, &two) == 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void HundredSweepsASecond(benchmark::State& state) {
    const char* text = std::getenv("PELMORA_STATION_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 60.0;
    // Before any thread starts: they inherit it.
    if (!HoldToTwoCores()) {
        state.SkipWithError("fewer than two processors");
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("station_throughput." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    LibraryLoad(ToolPlatform());
    {
        SimulatedBench bench(bench::UnitsBench(16), SimulatedBench::UnitPlaces::AnyFreeLoopback);
        station::StationSetup setup = bench::StationOfUnits(bench);
        setup.interval = std::chrono::milliseconds(10);
        station::RunInfo run;
        run.runId = station::NewRunId();
        run.station = &setup;
        run.started = std::chrono::system_clock::now();
        station::RunLimits limits;
        limits.duration = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
        for (auto _ : state) {
            std::vector<std::unique_ptr<station::StationOutput>> outputs;
            outputs.push_back(station::MakeSqliteOutput((dir / "log.sqlite").string()));
            outputs.push_back(station::MakeCsvOutput((dir / "log.csv").string(), true));
            SteadyLogClock clock;
            const double cpu0 = CpuSeconds();
            const station::RunSummary summary = station::RunStation(setup, run, limits, clock, [] { return false; }, outputs);
            const double cpu = CpuSeconds() - cpu0;
            const auto sweeps = static_cast<double>(summary.sweeps);
            state.counters["sweeps"] = sweeps;
            state.counters["sweeps_per_s"] = (sweeps - 1) / std::chrono::duration<double>(summary.lastElapsed).count();
            state.counters["missing_reads"] = static_cast<double>(summary.missingReads);
            state.counters["skipped_sweeps"] = static_cast<double>(summary.skippedSweeps);
            state.counters["faulted_reads"] = static_cast<double>(summary.faultedReads);
            state.counters["cpu_us_per_sweep"] = cpu / sweeps * 1e6;
            state.counters["cpu_of_two_cores"] = cpu / (2.0 * seconds);
            state.counters["sqlite_bytes"] = static_cast<double>(std::filesystem::file_size(dir / "log.sqlite"));
            if (summary.outputFailed) state.SkipWithError("an output failed");
        }
    }
    LibraryUnload();
    std::filesystem::remove_all(dir);
}
BENCHMARK(HundredSweepsASecond)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
