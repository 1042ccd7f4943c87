// A whole simulated IoNet unit of type 430 or 431: its modules' firmware
// and the UDP server in front of them.
#pragma once

#include <memory>

#include "sim/firmware/BoardFirmware.h"
#include "sim/ionet/IoNetUnitServer.h"
#include "sim/ionet/ModuleBus.h"

namespace pelmora::sim {

class SimulatedIoNetUnit {
public:
    explicit SimulatedIoNetUnit(int16_t boardType, IoNetUnitServer::Options options = {})
        : server(std::make_unique<ModuleBus>(boardType), options) {}

    bool Running() const { return server.Running(); }
    uint32_t Address() const { return server.Address(); }
    IoNetUnitServer& Server() { return server; }
    // Module m's board processor (it locks by itself, so tests may set the
    // bench while the unit serves).
    BoardFirmware& Module(int m) { return Modules().Module(m); }
    int ModuleCount() { return Modules().ModuleCount(); }

private:
    ModuleBus& Modules() { return static_cast<ModuleBus&>(server.Bus()); }
    IoNetUnitServer server;
};

}  // namespace pelmora::sim
