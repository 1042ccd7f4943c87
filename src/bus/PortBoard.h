// Boards of types 210 to 214: the standard command set over the two-port
// handshake.  The types differ only in channel count and tables.
#pragma once

#include "src/board/StdBoard.h"
#include "src/bus/PortTransport.h"

namespace pelmora::bus {

class PortBoard final : public PortTransport<StdBoard> {
public:
    using PortTransport::PortTransport;
};

}  // namespace pelmora::bus
