#!/usr/bin/env bash
# Runs the documentation's examples: offline, on a machine without boards (and
# without /etc/pelmora/ports.conf), and against
# a simulated IoNet unit in another process.
source "$(dirname "$0")/../tools/common.sh"
read_channels=$1
sensor_setup=$2
unit_program=$3

expect 0 "type 42, count 8000 -> -0.000236" -- "$sensor_setup"
expect 1 "attach failed, fault flags 0x10 (board not found or not registered)" -- "$read_channels" 212 0x300
expect 2 "usage" -- "$read_channels"

address=$(free_loopback)
log=$(mktemp)
"$unit_program" --type 431 --address "$address" >"$log" 2>&1 &
unit=$!
trap 'kill $unit 2>/dev/null; wait $unit 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q "on $address" "$log" && break; sleep 0.1; done
grep -q "on $address" "$log" || { echo "FAIL: the simulated unit did not start"; cat "$log"; exit 1; }

expect 0 "fault flags 0x00" -- "$read_channels" 431 "$address"
expect 0 "channel 15:" -- "$read_channels" 431 "$address"
expect 0 "channel 1:" -- "$sensor_setup" 431 "$address"
expect 0 "all 16 channels, channel 15:" -- "$sensor_setup" 431 "$address"
finish
