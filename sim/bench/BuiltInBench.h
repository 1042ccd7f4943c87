// The bench `pelmora demo` shows, and the one the simulated library loads
// when no bench file is named: a 16-channel port board (213 at 0x300), a
// 32-channel port board (211 at 0x320), a PCI card (321 on bus 1, slot 3,
// found by scanning), an alternate-set board (541 at 0x340) and a
// two-module network unit (431 at 127.0.0.2).  Each has firmware 0x0123,
// ambient 21.5 degrees in group 0 and one more in each group after, and
// its channels read DemoPatternCount.
#pragma once

#include <cstdint>

#include "sim/bench/BenchConfig.h"

namespace pelmora::sim {

BenchConfig BuiltInBench();

// Counts chosen to land inside both linearisation curves on the low
// channels, and to spread over the range elsewhere.
int16_t DemoPatternCount(int16_t type, int channel);

// The built-in bench's settings for a board of `type` (pattern, ambient,
// firmware version).
FirmwareConfig DemoFirmware(int16_t type);

}  // namespace pelmora::sim
