// POSIX half of the driver device: on Linux the library's own device,
// which answers the driver's requests in user space (platform/linux);
// elsewhere there is no driver for the local-bus boards.  (The simulated
// bench brings a device of its own through its platform.)
#include "src/platform/AbsentDriverDevice.h"
#include "src/platform/OsDriverDevice.h"
#if defined(__linux__)
#include "src/platform/linux/SystemDriverDevice.h"
#endif

namespace pelmora::platform {

DriverDevice& OsDriverDevice() {
#if defined(__linux__)
    return linuxhw::SystemDriverDevice();  // the requests answered in user space
#else
    return AbsentDriverDevice();
#endif
}

}  // namespace pelmora::platform
