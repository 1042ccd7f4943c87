# Helpers for the tool's tests: run a command, check its exit code and
# that its output holds a text.
set -u
failures=0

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

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
