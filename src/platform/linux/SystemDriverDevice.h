// The Linux driver device of this machine: the root "/" and the machine's
// own port space.
#pragma once

#include "src/platform/DriverDevice.h"

namespace pelmora::platform::linuxhw {

DriverDevice& SystemDriverDevice();

}  // namespace pelmora::platform::linuxhw
