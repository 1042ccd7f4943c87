// The names of signal and fault kinds, as bench files write them.
#pragma once

#include <string_view>

#include "sim/bench/BenchConfig.h"

namespace pelmora::sim {

std::string_view SignalKindName(SignalConfig::Kind kind);  // "raw", "sine", ...
std::string_view FaultKindName(FaultKind kind);          // "no_board", "slow_reply", ...

}  // namespace pelmora::sim
