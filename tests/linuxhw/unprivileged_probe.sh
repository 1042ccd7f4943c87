#!/bin/bash
# The echo probe of an ordinary user: in a network namespace of its own
# (loopback up), the probe program runs as uid/gid 65534 with no groups and
# no capabilities, so the raw ICMP socket is refused.  With the namespace's
# net.ipv4.ping_group_range open to every group, the probe of 127.0.0.1
# answers 0 through the ICMP datagram socket; with the range closed
# ("1 0"), 3.  Needs root to make the namespace and change user.
#   unprivileged_probe.sh ECHO_PROBE_PROGRAM LIBRARY_FILE
set -u
program=$1
library=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: making a network namespace and dropping to another user needs root"
    exit 77
fi
for tool in unshare setpriv ip sysctl; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
# The unprivileged user must be able to read and run both files: a copy
# under /tmp, not the build tree (which may sit in a private home).
dir=$(mktemp -d /tmp/pelmora-probe-XXXXXX)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/echo_probe"
cp -L "$library" "$dir/$(basename "$library")"
soname=$(objdump -p "$library" | awk '/SONAME/ {print $2}')
[ -n "$soname" ] && [ ! -e "$dir/$soname" ] && ln -s "$(basename "$library")" "$dir/$soname"
chmod 755 "$dir" "$dir"/*

# Runs the probe in a fresh namespace with the given ping group range.
probe() {
    unshare -n bash -c '
        ip link set lo up || exit 90
        sysctl -qw net.ipv4.ping_group_range="$1" || exit 91
        exec setpriv --reuid=65534 --regid=65534 --clear-groups env LD_LIBRARY_PATH="$2" "$2/echo_probe" 127.0.0.1
    ' probe "$1" "$dir"
}

failures=0
check() {
    local range=$1 expected=$2 got
    got=$(probe "$range" 2>&1)
    if [ "$got" = "$expected" ]; then
        echo "ok: ping_group_range '$range': the probe answers $expected"
    else
        echo "FAIL: ping_group_range '$range': the probe answered '$got', not $expected"
        failures=$((failures + 1))
    fi
}
check "0 2147483647" 0
check "1 0" 3
[ "$failures" -eq 0 ]
