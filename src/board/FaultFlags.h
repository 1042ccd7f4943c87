// The 32-bit fault word of a board.  Bits are only ever added by the
// transports; ResetState clears the three transfer bits, the network kinds'
// hardware reset also clears NetFault.
#pragma once

#include <cstdint>

namespace pelmora {

struct FaultFlags {
    static constexpr uint32_t ReplyFault = 0x01;    // reply byte not available in time
    static constexpr uint32_t CommandFault = 0x02;  // command byte not accepted in time
    static constexpr uint32_t ResetFault = 0x04;    // hardware reset did not complete
    static constexpr uint32_t OpenFault = 0x08;     // driver or socket layer did not open
    static constexpr uint32_t AttachFault = 0x10;   // board not registered or found
    static constexpr uint32_t NoBoard = 0x40;       // only in placeholders
    static constexpr uint32_t NetFault = 0x80;      // network unit gave no valid reply

    static constexpr uint32_t TransferFaults = ReplyFault | CommandFault | ResetFault;
    static constexpr uint32_t Placeholder = OpenFault | AttachFault | NoBoard;  // 0x58
};

}  // namespace pelmora
