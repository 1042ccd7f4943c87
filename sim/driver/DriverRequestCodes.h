// The device control codes the simulated kernel driver answers, and the
// commands of its transfer request, as the driver defines them.
#pragma once

#include <cstdint>

namespace pelmora::sim {

inline constexpr uint32_t TransferCode = 0x9538240F;
inline constexpr uint32_t RegisterCardCode = 0x95382433;
inline constexpr uint32_t UnregisterCardCode = 0x95382437;
inline constexpr uint32_t ScanCardsCode = 0x9538243B;
inline constexpr uint32_t CardInfoCode = 0x9538243F;
inline constexpr uint32_t ReadConfigCode = 0x9538246B;

// Commands of the transfer request.
inline constexpr uint32_t ReadByteTransfer = 10;
inline constexpr uint32_t WriteByteTransfer = 13;
inline constexpr uint32_t WriteDwordTransfer = 15;

// Item type of an I/O port range in a card description.
inline constexpr uint32_t IoRangeItemType = 3;

}  // namespace pelmora::sim
