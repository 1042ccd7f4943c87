#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz) and runs them.
#
#   scripts/fuzz.sh                     every target for 15 s each
#   scripts/fuzz.sh -t SECONDS          every target for SECONDS each
#   scripts/fuzz.sh -t SECONDS TARGET   one target (bench_file, echo_reply, ...)
#
# Each target starts from its seeds (tests/fuzz/seeds/TARGET) and a working
# corpus kept in build-fuzz/corpus/TARGET between runs.  An input that
# crashes a target or breaks one of its checks is written to
# build-fuzz/findings/TARGET/ and the run fails: fix the fault, then keep the
# input in tests/fuzz/found/TARGET/, where every build's replay test runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=15
if [ "${1:-}" = "-t" ]; then
  seconds=$2
  shift 2
fi
jobs=${PELMORA_JOBS:-$(nproc)}

echo "== build fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) in build-fuzz"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_WERROR=ON \
      -DPELMORA_BUILD_TESTS=ON -DPELMORA_BUILD_BENCH=OFF -DPELMORA_BUILD_TOOLS=ON -DPELMORA_SANITIZE=fuzzer \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs" --target pelmora_fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd build-fuzz/tests/fuzz && ls fuzz_* | grep -v '^fuzz_replay_' | sed 's/^fuzz_//')
fi

status=0
for target in "${targets[@]}"; do
  binary=build-fuzz/tests/fuzz/fuzz_$target
  [ -x "$binary" ] || { echo "fuzz.sh: no target '$target'" >&2; exit 2; }
  corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== fuzz $target for $seconds s"
  # stdout closed: the targets' own printing (help texts) is not wanted;
  # libFuzzer reports on stderr.  The last lines give executions and coverage.
  if ! ASAN_OPTIONS=detect_leaks=1 "$binary" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "tests/fuzz/seeds/$target" >"build-fuzz/fuzz-$target.log" 2>&1; then
    echo "== $target: a finding, kept in $findings/ (log: build-fuzz/fuzz-$target.log)"
    grep -E "ERROR|runtime error|broken promise|SUMMARY" "build-fuzz/fuzz-$target.log" | head -5 || true
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "build-fuzz/fuzz-$target.log" | tail -2 || true
done
exit $status
