// A port space of simulated boards for the Linux driver device: port
// ranges and PCI BAR files routed to the simulator's board models by port
// number, with a record of what was opened and a switch that refuses
// access as a process without the capability or the file permission sees.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/driver/SimIoDevice.h"
#include "src/platform/linux/PortSpace.h"

namespace pelmora::test {

struct OpenedRange {
    uint32_t base = 0;
    uint32_t length = 0;
    std::filesystem::path barFile;  // empty for a port range
};

class SimPortSpace final : public platform::linuxhw::PortSpace {
public:
    // Something on the bus; it must outlive the port space's use.
    void Place(sim::SimIoDevice& device);
    // A BAR file and the port its offset 0 stands for.
    void MapBarFile(const std::filesystem::path& file, uint32_t base);
    void Refuse(bool refuse);

    std::vector<OpenedRange> Opened() const;
    int StrayAccesses() const;  // accesses to ports nothing on the bus claims

    std::unique_ptr<platform::linuxhw::IoWindow> OpenPorts(uint32_t base, uint32_t length) override;
    std::unique_ptr<platform::linuxhw::IoWindow> OpenBar(const std::filesystem::path& file, uint32_t length) override;

    // For the windows: the device at a port, or nullptr (counted as stray).
    sim::SimIoDevice* DeviceAt(uint32_t port);

private:
    mutable std::mutex mutex;
    std::vector<sim::SimIoDevice*> devices;
    std::map<std::filesystem::path, uint32_t> barBases;
    std::vector<OpenedRange> opened;
    bool refused = false;
    int strays = 0;
};

}  // namespace pelmora::test
