// The driver device of a system without the kernel driver: every open
// fails exactly as it does on Windows when the driver is not installed, so
// that a local-bus board reports OpenFault and touches nothing.
#pragma once

#include "src/platform/DriverDevice.h"

namespace pelmora::platform {

// The process's one such device.
DriverDevice& AbsentDriverDevice();

}  // namespace pelmora::platform
