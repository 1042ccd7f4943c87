#!/bin/bash
# The product library on this machine, with no ports.conf: a local-bus
# attach of every kind, traced with strace -f, must never open /dev/port,
# call ioperm or iopl, or open a sysfs file for writing.  The trace must
# also show that the attaches reached the Linux device (its look for
# ports.conf and its PCI scan), so that an empty trace cannot pass.
#
# The program cannot reach hardware even if the library tried: it runs in
# a mount namespace of its own in which /dev/port is /dev/null and /sys is
# read-only, and strace makes every ioperm and iopl fail.  It is not run at
# all on a machine that declares port boards or holds a card of the family.
#   no_hardware_access.sh ATTACH_PROGRAM WORK_DIR
set -u
program=$1
work=$2
if ! command -v strace >/dev/null 2>&1; then
    echo "SKIP: strace is not installed (scripts/install-deps.sh --tests installs it)"
    exit 77
fi
if [ -e /etc/pelmora/ports.conf ]; then
    echo "SKIP: this machine declares port ranges in /etc/pelmora/ports.conf"
    exit 77
fi
for function in /sys/bus/pci/devices/*; do
    if [ "$(cat "$function/vendor" 2>/dev/null)" = 0x10b5 ] && [ "$(cat "$function/device" 2>/dev/null)" = 0x9050 ]; then
        echo "SKIP: this machine holds a PLX 9050 card ($function)"
        exit 77
    fi
done
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
    echo "SKIP: a mount namespace of its own needs root"
    exit 77
fi
rm -rf "$work" && mkdir -p "$work"
trace=$work/trace.txt
# A sanitizer build's leak checker cannot run under ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if ! unshare --mount bash -c '
        mount --make-rprivate / &&
        { [ ! -e /dev/port ] || mount --bind /dev/null /dev/port; } &&
        mount -o remount,bind,ro /sys &&
        exec strace -f -qq -o "$1" -e trace=open,openat,openat2,ioperm,iopl \
             -e inject=ioperm,iopl:error=EPERM "$2"' fenced "$trace" "$program" >"$work/out.txt" 2>&1; then
    echo "FAIL: the attach program failed under strace:"; cat "$work/out.txt"; exit 1
fi
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

if [ "$(grep -c 'SetBoardAttr' "$work/out.txt")" -ne 17 ]; then fail "not every attach ran"; cat "$work/out.txt"; fi
grep -q 'SetBoardAttr 1' "$work/out.txt" && fail "a board attached on a machine without boards"
grep -q '/etc/pelmora/ports.conf' "$trace" || fail "the attaches never looked for /etc/pelmora/ports.conf"
grep -q '/sys/bus/pci/devices' "$trace" || fail "the attaches never scanned /sys/bus/pci/devices"

if grep -E '"/dev/port"' "$trace"; then fail "/dev/port was opened"; fi
if grep -E '(^|[[:space:]])(ioperm|iopl)\(' "$trace"; then fail "ioperm or iopl was called"; fi
if grep -E '"/sys/[^"]*", [^)]*(O_WRONLY|O_RDWR)' "$trace"; then fail "a sysfs file was opened for writing"; fi
if grep -E '"/sys/[^"]*/resource[0-9]' "$trace"; then fail "a BAR file was opened"; fi

if [ "$failures" -ne 0 ]; then
    echo "trace: $trace"
    exit 1
fi
echo "no /dev/port, no ioperm/iopl, no sysfs write in $(wc -l <"$trace") traced calls"
