// The platform of the simulated bench: the operating system's clock and
// sockets, with a simulated kernel driver device in place of the real one
// once the bench has one.  Until then it is the operating system's
// platform, so local-bus boards find no driver.
#pragma once

#include <atomic>

#include "src/platform/OsPlatform.h"

namespace pelmora::sim {

class BenchPlatform : public platform::OsPlatform {
public:
    // The device local-bus boards open from now on (nullptr: the operating
    // system's).  It must outlive every board that opened it.
    void UseDriver(platform::DriverDevice* device) { driver.store(device, std::memory_order_release); }

    platform::DriverDevice& Driver() override {
        platform::DriverDevice* d = driver.load(std::memory_order_acquire);
        return d != nullptr ? *d : OsPlatform::Driver();
    }

private:
    std::atomic<platform::DriverDevice*> driver{nullptr};
};

}  // namespace pelmora::sim
