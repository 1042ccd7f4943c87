#include "src/platform/linux/SystemDriverDevice.h"

#include "src/platform/NeverDestroyed.h"
#include "src/platform/linux/SystemPortSpace.h"

namespace pelmora::platform::linuxhw {

LinuxDriverDevice& SystemDriverDevice() {
    static NeverDestroyed<SystemPortSpace> ports;
    static NeverDestroyed<LinuxDriverDevice> device("/", *ports);
    return *device;
}

}  // namespace pelmora::platform::linuxhw
