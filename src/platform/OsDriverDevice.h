// The kernel driver's device as the operating system offers it.
#pragma once

#include "src/platform/DriverDevice.h"

namespace pelmora::platform {

// The process's one device object; handles are opened on it per board.
DriverDevice& OsDriverDevice();

}  // namespace pelmora::platform
