// POSIX half of the driver device: there is no kernel driver for the
// local-bus boards here.  (The simulated bench brings a device of its own
// through its platform.)
#include "src/platform/AbsentDriverDevice.h"
#include "src/platform/OsDriverDevice.h"

namespace pelmora::platform {

DriverDevice& OsDriverDevice() { return AbsentDriverDevice(); }

}  // namespace pelmora::platform
