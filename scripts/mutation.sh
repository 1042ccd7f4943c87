#!/usr/bin/env bash
# Measures whether the tests catch plausible faults: each fault of
# tests/mutation/faults.txt (a one-line sed substitution in the library) is
# put into a copy of the tree in turn, the copy's Release build is rebuilt and
# ctest run; a fault is caught when the build's tests fail.  The working tree
# is never changed.  Not part of scripts/test.sh: it rebuilds once per fault.
#
#   ./scripts/mutation.sh [FAULTS] [WORKDIR]
#
# FAULTS defaults to tests/mutation/faults.txt, WORKDIR to a new temporary
# folder (kept, with each fault's test log, when given).  PELMORA_JOBS sets
# the build and test jobs (default 4).  Prints one line per fault and the
# figures; exits 1 when a fault is missed or cannot be applied.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
faults=$(realpath "${1:-$root/tests/mutation/faults.txt}")
work=${2:-$(mktemp -d -t pelmora-mutation.XXXXXX)}
jobs=${PELMORA_JOBS:-4}
mkdir -p "$work"
copy=$work/tree
build=$work/build
logs=$work/logs
mkdir -p "$logs"

# The tree as it stands (committed or not), without build folders.
rm -rf "$copy"
mkdir -p "$copy"
(cd "$root" && git ls-files -z --cached --others --exclude-standard) |
  (cd "$root" && xargs -0 -I{} cp --parents -P {} "$copy" 2>/dev/null || true)

cmake -S "$copy" -B "$build" -G Ninja -DPELMORA_WERROR=ON -DPELMORA_BUILD_TESTS=ON -DPELMORA_BUILD_BENCH=ON \
      -DPELMORA_BUILD_TOOLS=ON -DCMAKE_BUILD_TYPE=Release >"$logs/configure.log"
echo "== the unchanged tree"
cmake --build "$build" -j "$jobs" >"$logs/build.log" 2>&1 || { echo "the unchanged tree does not build" >&2; exit 2; }
if ! ctest --test-dir "$build" -j "$jobs" >"$logs/unchanged.log" 2>&1; then
  echo "the unchanged tree fails its tests (see $logs/unchanged.log)" >&2
  exit 2
fi

# The whole list is read first: the tests that run in between inherit no
# open file of it.
mapfile -t lines < <(grep -v -e '^#' -e '^$' "$faults")
caught=0 missed=0 unusable=0 n=0
for line in "${lines[@]}"; do
  IFS=$'\t' read -r file expression what <<<"$line"
  n=$((n + 1))
  target=$copy/$file
  saved=$work/original
  cp -p "$target" "$saved"
  sed -i -e "$expression" "$target"
  changed=$(diff "$saved" "$target" | grep -c '^>' || true)
  if [ "$changed" -ne 1 ]; then
    echo "fault $n: UNUSABLE ($changed lines changed) $file: $what"
    unusable=$((unusable + 1))
  elif ! cmake --build "$build" -j "$jobs" >"$logs/fault-$n-build.log" 2>&1 </dev/null; then
    echo "fault $n: UNUSABLE (does not build) $file: $what"
    unusable=$((unusable + 1))
  elif ctest --test-dir "$build" -j "$jobs" --timeout 120 >"$logs/fault-$n.log" 2>&1 </dev/null; then
    echo "fault $n: MISSED  $file: $what"
    missed=$((missed + 1))
  else
    failing=$(sed -n '/tests FAILED:/,$p' "$logs/fault-$n.log" | grep -c ' - ' || true)
    echo "fault $n: caught  $file: $what ($failing tests fail)"
    caught=$((caught + 1))
  fi
  # Back to the original, with a new time stamp so that it is rebuilt.
  cp "$saved" "$target"
  touch "$target"
done

cmake --build "$build" -j "$jobs" >/dev/null 2>&1 || true
echo "== $caught of $n faults caught, $missed missed, $unusable unusable (logs in $logs)"
[ "$missed" -eq 0 ] && [ "$unusable" -eq 0 ]
