#!/usr/bin/env bash
# Every subcommand's help, its errors for bad input, and its answers on
# the in-process simulated bench.
source "$(dirname "$0")/common.sh"
tool=$1

expect 2 "usage: pelmora" -- "$tool"
expect 0 "commands:" -- "$tool" --help
expect 2 "unknown command" -- "$tool" frobnicate
for command in read info ping unit demo bench doctor list; do
  expect 0 "usage: pelmora $command" -- "$tool" "$command" --help
done

# Bad input: usage errors, exit code 2.
expect 2 "unknown board type '999'" -- "$tool" read --type 999 --address 0x300
expect 2 "unknown board type 'abc'" -- "$tool" info --type abc --address 0x300
expect 2 "is not an I/O port base" -- "$tool" read --type 213 --address 0x30G
expect 2 "is not a PCI address" -- "$tool" read --type 321 --address 1:x
expect 2 "address 0 means scan" -- "$tool" read --type 321 --address 0:0
expect 2 "is not a dotted IPv4 address" -- "$tool" read --type 431 --address 300.1.1.1
expect 2 "is not a dotted IPv4 address" -- "$tool" ping 1.2.3
expect 2 "outside 0 to 15" -- "$tool" read --type 213 --address 0x300 --slot 16
expect 2 "outside 0 to 15" -- "$tool" info --type 213 --address 0x300 --slot -1
expect 2 "channel '16' is outside 0 to 15" -- "$tool" read --type 213 --address 0x300 --channel 16 --simulate
expect 2 "channel '32' is outside 0 to 31" -- "$tool" read --type 211 --address 0x300 --channel 32
expect 2 "board type 211 has no sensor type 19; the sensor types it has: " -- "$tool" read --type 211 --address 0x300 --sensor-type 19
expect 2 "board type 430 has no sensor type 0; the sensor types it has: 2 to 34, 36 to 43" -- "$tool" read --type 430 --address 127.0.0.1 --sensor-type 0
expect 2 "'44' is not a sensor type: they are 0 to 43" -- "$tool" read --type 213 --address 0x300 --sensor-type 44
expect 2 "--watch needs a number" -- "$tool" read --type 213 --address 0x300 --watch 0
expect 2 "required" -- "$tool" read --type 213
expect 2 "unknown option --bogus" -- "$tool" read --type 213 --address 0x300 --bogus
expect 2 "--type must be 430 or 431" -- "$tool" unit --type 213
expect 2 "loopback addresses only" -- "$tool" unit --listen 10.1.2.3

# The versions: the tool's, the library in it, the shared library found.
expect 0 "pelmora 1.0.0" -- "$tool" --version
expect 0 "library Pelmora 1.0.0, built into this tool" -- "$tool" -V

# No boards on this machine and no declared port range: a real local-bus
# attach fails and says why.
expect 1 "fault flags 0x10: AttachFault" -- "$tool" read --type 212 --address 0x300
expect 1 "no port range is declared in /etc/pelmora/ports.conf" -- "$tool" info --type 213 --address 0x300
expect 1 "no PCI card of type 321 in /sys/bus/pci/devices" -- "$tool" info --type 321 --address 0

# The in-process simulated bench, every kind.
expect 0 "    1234  " -- "$tool" read --type 210 --address 0x300 --simulate
expect 0 "     31" -- "$tool" read --type 211 --address 0x320 --simulate --channel 31
expect 0 "-0.000236" -- "$tool" read --type 214 --address 0x300 --simulate --channel 2 --sensor-type 42
expect 0 "32.135688" -- "$tool" read --type 321 --address 2:7 --simulate --channel 3 --sensor-type 43
expect 0 "product identity  323" -- "$tool" info --type 323 --address 0 --simulate
expect 0 "at 2:9" -- "$tool" info --type 320 --address 2:9 --simulate
expect 0 "fault flags       0x00: none" -- "$tool" info --type 543 --address 0x3F0 --simulate --reset
expect 0 "1234.000000" -- "$tool" read --type 542 --address 0x200 --simulate --channel 0 --sensor-type 26
expect 0 "unit version" -- "$tool" info --type 431 --address "$(free_loopback)" --simulate
expect 1 "loopback addresses only" -- "$tool" read --type 430 --address 10.0.0.1 --simulate

# A unit that does not answer: the read reports NetFault and fails.
expect 1 "NetFault" -- "$tool" read --type 430 --address 127.0.0.1 --channel 0
finish
