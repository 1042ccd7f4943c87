// How a PCI card of the board family shows itself in configuration space:
// a PLX 9050 bridge whose subsystem vendor is the board maker's, with the
// board type code as subsystem id.
#pragma once

#include <cstdint>

namespace pelmora::bus {

inline constexpr uint32_t BridgeVendorId = 0x10B5;  // PLX
inline constexpr uint32_t BridgeDeviceId = 0x9050;
inline constexpr uint32_t SubsystemVendorId = 0x5A17;
inline constexpr uint32_t SubsystemIdsOffset = 0x2C;  // subsystem vendor id, then subsystem id

}  // namespace pelmora::bus
