// What a local-bus board holds of the kernel driver: its driver handle and
// the card block that registers its I/O ranges.  Released in reverse order
// of acquisition: the card registration (only when a card handle is held),
// then the driver handle (only when it was opened).
#pragma once

#include "src/bus/DriverBlocks.h"
#include "src/bus/KernelDriver.h"

namespace pelmora::bus {

class BusAttachment {
public:
    explicit BusAttachment(platform::DriverDevice& device) : driver(device) {}  // opens a driver handle
    ~BusAttachment();
    BusAttachment(const BusAttachment&) = delete;
    BusAttachment& operator=(const BusAttachment&) = delete;

    bool DriverOpen() const { return driver.IsOpen(); }
    KernelDriver& Driver() { return driver; }
    CardBlock& Card() { return card; }

    // Registers one not-sharable I/O range; true when the driver gave a
    // card handle.
    bool RegisterPortRange(uint32_t base, uint32_t length);
    // Registers the card block as it stands; true when a handle came back.
    bool RegisterCard();

private:
    KernelDriver driver;  // declared first: closed last
    CardBlock card;
};

}  // namespace pelmora::bus
