// Mode bits that the library keeps for a board and merges into the status
// flags.  The low byte is always 0: it is where the board's own status byte
// goes.
#pragma once

#include <cstdint>

#include "pelmora.h"

namespace pelmora {

// The bits are those pelmora.h gives applications.
struct StatusWord {
    static constexpr uint16_t HiSpeedOn = PELMORA_HI_SPEED_ON;
    static constexpr uint16_t LowPowerOn = PELMORA_LOW_POWER_ON;
    static constexpr uint16_t Reject50HzOn = PELMORA_REJECT_50HZ_ON;
};

// Bits of the status byte that the local-bus boards report.
struct StatusByte {
    static constexpr uint8_t Ready = 0x80;         // accepts a command byte
    static constexpr uint8_t ReplyWaiting = 0x40;  // a reply byte is waiting
    static constexpr uint8_t Bit5 = 0x20;          // no meaning to the command set; shown in the status flags
    static constexpr uint8_t ResetBusy = 0x10;     // reset in progress
};

}  // namespace pelmora
