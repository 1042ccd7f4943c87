// What an application pays for one conversion through the shared library:
// DiagFunc0 looked up with dlsym in libpelmora.so and called through its
// pointer, beside the least a conversion can cost, a table lookup and a
// multiply behind a call the compiler may not inline, in this program.  A
// third case calls that same lookup and multiply in a shared library of its
// own: the difference between the two baselines is what the call into a
// shared library costs by itself (on some processors an indirect call to a
// target that far away is predicted less well), which no library can save.
// Every case walks the same 1024 (sensor type, raw count) pairs through the
// same loop and an indirect call; compare the times per call.  The curve
// types are measured too, for scale.
//
//   diagfunc0_shared --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true
//
// The program links nothing of the library: it loads it as an application
// does.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "benchmarks/baseline/LookupAndMultiply.h"
#include "pelmora.h"

namespace {

using pelmora::bench::PlainTypes;
using Conversion = double (*)(int32_t index, int32_t sensorType, int32_t raw);

constexpr std::size_t PairCount = 1024;  // a power of two: the walk wraps with a mask

struct Pair {
    int32_t sensorType;
    int32_t raw;
};

// A fixed pseudo-random walk over `typeCount` types from `firstType` and all counts.
std::array<Pair, PairCount> MakePairs(int64_t firstType, int64_t typeCount) {
    std::array<Pair, PairCount> pairs{};
    uint32_t state = 0x2545F491u;
    for (Pair& p : pairs) {
        state = state * 1664525u + 1013904223u;
        p.sensorType = static_cast<int32_t>(firstType + (state >> 8) % static_cast<uint32_t>(typeCount));
        p.raw = static_cast<int16_t>(state >> 16);
    }
    return pairs;
}

[[gnu::noinline]] double LookupAndMultiply(int32_t /*index*/, int32_t sensorType, int32_t raw) {
    return pelmora::bench::LookupAndMultiplyBody(sensorType, raw);
}

// One function of a shared library, loaded for the life of a case.
class LoadedFunction {
public:
    LoadedFunction(const char* path, const char* name) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (handle != nullptr) function = reinterpret_cast<Conversion>(dlsym(handle, name));
    }
    ~LoadedFunction() {
        if (handle != nullptr) dlclose(handle);
    }
    LoadedFunction(const LoadedFunction&) = delete;
    LoadedFunction& operator=(const LoadedFunction&) = delete;

    Conversion function = nullptr;

private:
    void* handle;
};

// The one loop of every case; not inlined, so that it is the same code for all.
[[gnu::noinline]] void Walk(benchmark::State& state, Conversion convert, const std::array<Pair, PairCount>& pairs) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        benchmark::DoNotOptimize(convert(0, p.sensorType, p.raw));
        i = (i + 1) & (PairCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LookupAndMultiply_InThisProgram(benchmark::State& state) {
    Conversion convert = LookupAndMultiply;
    benchmark::DoNotOptimize(convert);  // an indirect call, as to the others
    Walk(state, convert, MakePairs(0, PlainTypes));
}
BENCHMARK(BM_LookupAndMultiply_InThisProgram);

void BM_LookupAndMultiply_InASharedLibrary(benchmark::State& state) {
    const LoadedFunction f(PELMORA_BASELINE_PATH, PELMORA_BASELINE_SYMBOL);
    if (f.function == nullptr) {
        state.SkipWithError("the baseline library did not load");
        return;
    }
    Walk(state, f.function, MakePairs(0, PlainTypes));
}
BENCHMARK(BM_LookupAndMultiply_InASharedLibrary);

void BM_DiagFunc0_SharedLibrary(benchmark::State& state) {
    const LoadedFunction f(PELMORA_SO_PATH, "DiagFunc0");
    if (f.function == nullptr) {
        state.SkipWithError("libpelmora.so did not load");
        return;
    }
    Walk(state, f.function, MakePairs(state.range(0), state.range(1)));
}
// The plain types 0..41 (what the baselines do), then each curve alone.
BENCHMARK(BM_DiagFunc0_SharedLibrary)->ArgNames({"first", "types"})->Args({0, PlainTypes})->Args({42, 1})->Args({43, 1});

}  // namespace
