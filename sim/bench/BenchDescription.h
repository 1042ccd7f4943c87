// A bench told in words, one line per fact, for `pelmora bench check` and
// for anyone who wants to see what a file set up: the driver, then each
// board and unit with its type, place, settings, signals and faults.
#pragma once

#include <string>
#include <vector>

#include "sim/bench/BenchConfig.h"

namespace pelmora::sim {

std::vector<std::string> DescribeBench(const BenchConfig& bench);

// "sine, offset 0, amplitude 8000, period 2 s, phase 0", "raw 1234".
std::string DescribeSignal(const SignalConfig& signal);
// "slow_reply from 2 s for 1 s", "silent after 10 datagrams, for good".
std::string DescribeFault(const FaultConfig& fault, bool unit);

}  // namespace pelmora::sim
