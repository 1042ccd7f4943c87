// The 32-bit fault word of a board.  Bits are only ever added by the
// transports; ResetState clears the three transfer bits, the network kinds'
// hardware reset also clears NetFault.
#pragma once

#include <cstdint>

#include "pelmora.h"

namespace pelmora {

// The bits are those pelmora.h gives applications.
struct FaultFlags {
    static constexpr uint32_t ReplyFault = PELMORA_REPLY_FAULT;      // reply byte not available in time
    static constexpr uint32_t CommandFault = PELMORA_COMMAND_FAULT;  // command byte not accepted in time
    static constexpr uint32_t ResetFault = PELMORA_RESET_FAULT;      // hardware reset did not complete
    static constexpr uint32_t OpenFault = PELMORA_OPEN_FAULT;        // driver or socket layer did not open
    static constexpr uint32_t AttachFault = PELMORA_ATTACH_FAULT;    // board not registered or found
    static constexpr uint32_t NoBoard = PELMORA_NO_BOARD;            // only in placeholders
    static constexpr uint32_t NetFault = PELMORA_NET_FAULT;          // network unit gave no valid reply

    static constexpr uint32_t TransferFaults = ReplyFault | CommandFault | ResetFault;
    static constexpr uint32_t Placeholder = OpenFault | AttachFault | NoBoard;  // 0x58
};

}  // namespace pelmora
