#include "SimulatedBench.h"

#include "Describe.h"
#include "ToolPlatform.h"
#include "ionet/LoopbackBinding.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

// The ambient temperature the simulated boards report, group g: 21.5 + g.
int16_t AmbientTenths(int group) { return static_cast<int16_t>(215 + 10 * group); }

void LoadPattern(sim::BoardFirmware& fw, const BoardTypeInfo& type, int firstChannel) {
    for (int ch = 0; ch < fw.ChannelCount(); ++ch) {
        fw.SetRawCount(ch, SimulatedBench::PatternCount(type, firstChannel + ch));
    }
    for (int g = 0; g < fw.ChannelCount() / 8; ++g) fw.SetAmbientTenths(g, AmbientTenths(firstChannel / 8 + g));
    fw.SetFirmwareVersion(0x0123);
    fw.SetProductId(type.typeCode);
}

}  // namespace

SimulatedBench::~SimulatedBench() {
    // The library's boards hold driver handles, card registrations and
    // sockets on this bench: detach every slot (an unlisted type leaves a
    // placeholder) while the simulated hardware is still there.
    if (driver || !units.empty()) {
        for (uint32_t slot = 0; slot < 16; ++slot) SetBoardAttr(slot, 0, 0);
    }
    ToolPlatform().UseDriver(nullptr);
}

int16_t SimulatedBench::PatternCount(const BoardTypeInfo& type, int channel) {
    // Counts chosen to land inside both linearisation curves on the low
    // channels, and to spread over the range elsewhere.
    static const int16_t lowChannels[] = {1234, -2000, 8000, 9000, 250, 30000, -32768, 32767};
    if (channel < 8) return lowChannels[channel];
    return static_cast<int16_t>(type.typeCode * 10 + channel * 997 - 16000);
}

void SimulatedBench::PlugDriver() {
    if (driver) return;
    driver = std::make_unique<sim::SimDriver>();
    ToolPlatform().UseDriver(driver.get());
}

std::optional<SimulatedBench::Placed> SimulatedBench::Place(const BoardTypeInfo& type, uint32_t address,
                                                             std::string& error) {
    Placed placed;
    placed.address = address;
    switch (type.kind) {
        case BoardKind::Port:
        case BoardKind::Alt: {
            PlugDriver();
            auto& fw = *firmware.emplace_back(std::make_unique<sim::BoardFirmware>(type.typeCode));
            LoadPattern(fw, type, 0);
            driver->PlacePortBoard(address, fw);
            placed.modules.push_back(&fw);
            return placed;
        }
        case BoardKind::Pci: {
            PlugDriver();
            sim::PciLocation place{address >> 16, address & 0xFFFF, 0};
            if (address == 0) place = sim::PciLocation{1, nextPciSlot++, 0};
            auto& fw = *firmware.emplace_back(std::make_unique<sim::BoardFirmware>(type.typeCode));
            LoadPattern(fw, type, 0);
            const uint32_t base = nextPciBase;
            nextPciBase += 0x400;
            auto& card = *cards.emplace_back(std::make_unique<sim::SimPciCard>(
                place, fw, sim::PciCardLayout{base, base + 0x100, base + 0x200}));
            driver->PlaceCard(card);
            placed.modules.push_back(&fw);
            return placed;
        }
        case BoardKind::IoNet: {
            if (address != 0 && !sim::IsLoopback(address)) {
                error = "a simulated unit serves loopback addresses only (127.0.0.0/8), not " + FormatIpv4(address);
                return std::nullopt;
            }
            sim::IoNetUnitServer::Options options;
            options.address = address;
            auto& unit = *units.emplace_back(std::make_unique<sim::SimulatedIoNetUnit>(type.typeCode, options));
            if (!unit.Running()) {
                error = "no simulated unit could be started at " + FormatIpv4(address) + " (address in use?)";
                units.pop_back();
                return std::nullopt;
            }
            for (int m = 0; m < unit.ModuleCount(); ++m) {
                LoadPattern(unit.Module(m), type, 8 * m);
                unit.Module(m).SetProductId(type.typeCode);
                placed.modules.push_back(&unit.Module(m));
            }
            placed.address = unit.Address();
            return placed;
        }
    }
    error = "unknown board kind";
    return std::nullopt;
}

}  // namespace pelmora::tool
