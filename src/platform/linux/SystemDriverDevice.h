// The Linux driver device of this machine: the root "/" and the machine's
// own port space.
#pragma once

#include "src/platform/linux/LinuxDriverDevice.h"

namespace pelmora::platform::linuxhw {

LinuxDriverDevice& SystemDriverDevice();

}  // namespace pelmora::platform::linuxhw
