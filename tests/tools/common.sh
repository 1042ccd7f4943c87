# Helpers for the tool's tests: run a command, check its exit code and
# that its output holds a text.
set -u
failures=0
py=/usr/bin/python3

# expect CODE TEXT -- command...: runs the command, checks the exit code and
# that TEXT (a fixed string; empty to skip) is in its stdout or stderr.
expect() {
  local code=$1 text=$2
  shift 3
  local out status
  out=$("$@" 2>&1)
  status=$?
  if [ "$status" -ne "$code" ]; then
    echo "FAIL: '$*' exited $status, expected $code"
    echo "$out" | head -20
    failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: '$*' did not print '$text'"
    echo "$out" | head -20
    failures=$((failures + 1))
  else
    echo "ok: $*"
  fi
}

# A loopback address of its own for this test run.
free_loopback() {
  echo "127.0.$(( ($$ >> 8) % 200 + 20 )).$(( $$ % 250 + 2 ))"
}

# pycheck NAME ARGS... <<PY: runs the Python check on stdin with ARGS as
# its sys.argv[1:] through Debian's /usr/bin/python3 (an assert that fails
# shows why).
pycheck() {
  local name=$1
  shift
  if out=$("$py" - "$@" 2>&1); then
    echo "ok: $name"
  else
    echo "FAIL: $name"
    echo "$out" | tail -20
    failures=$((failures + 1))
  fi
}

# The rows of a CSV log, not counting its header.
rows() { "$py" -c 'import csv,sys; print(len(list(csv.reader(open(sys.argv[1])))) - 1)' "$1"; }
# within NAME FILE LOW HIGH: the CSV log FILE has LOW to HIGH rows.
within() {
  local n
  n=$(rows "$2")
  if [ "$n" -ge "$3" ] && [ "$n" -le "$4" ]; then echo "ok: $1 ($n rows)"; else echo "FAIL: $1: $n rows, not $3 to $4"; failures=$((failures + 1)); fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
