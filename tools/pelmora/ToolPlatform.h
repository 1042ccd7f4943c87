// The platform the tool loads the library with: the operating system's,
// into which the simulated bench plugs its driver when it places a
// local-bus board.
#pragma once

#include "sim/platform/BenchPlatform.h"

namespace pelmora::tool {

sim::BenchPlatform& ToolPlatform();

}  // namespace pelmora::tool
