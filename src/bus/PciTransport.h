// PCI cards of types 320 to 323, behind a PLX 9050 bridge.
//
// A card of this family carries subsystem vendor 0x5A17 and, as subsystem
// id, its board type code.  It is found by bus and slot (address =
// bus << 16 | slot) or, with address 0, by scanning the bus for the bridge.
// Its three I/O ranges are told apart by length: the status range (32
// bytes; status register at 0x1C, with the bits of the port boards), the
// bridge range (128; control register at 0x50, which resets the board),
// and the mailbox (256): the command bytes go into a 16-byte area at 0xF0
// and are announced by a write to the handshake register at 0xEB; the
// reply is read from the start of the mailbox and acknowledged by a read of
// the handshake register.  One wait for the ready bit per command, one for
// the reply bit per reply.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/board/BoardState.h"
#include "src/board/Transport.h"
#include "src/bus/BusAttachment.h"
#include "src/platform/Platform.h"

namespace pelmora::bus {

class PciTransport final : public Transport {
public:
    static constexpr std::size_t CommandAreaSize = 16;

    // Opens the driver and looks for a card of `typeCode` (discovery):
    // OpenFault when the driver is missing, AttachFault when no candidate
    // matched and registered.  The board's address becomes the place found.
    // Nothing moves to the board.
    PciTransport(platform::Platform& host, BoardState& state, int16_t typeCode, uint32_t busAndSlot);

    void Put(uint8_t value) override { state.AppendCommandByte(value); }
    void Receive(int16_t count) override;
    void Send() override;
    uint8_t ReadStatus() override { return StatusRegister(); }
    void Reset() override;
    // A card has no register access: reads give 0, writes go nowhere.
    uint8_t ReadRegister(int16_t) override { return 0; }
    void WriteRegister(int16_t, uint8_t) override {}

private:
    // Discovery (PciDiscovery.cpp).
    void Discover(uint32_t busAndSlot);
    bool TakeCandidate(const PciPlace& place);

    uint8_t StatusRegister();
    // Polls the status register until `met` holds of it, for at most the
    // one-second wait.
    template <class Condition>
    bool WaitForStatus(Condition met);
    void Transmit();
    void ReceiveBytes(int16_t count);

    platform::Platform& clock;
    BoardState& state;
    int16_t boardType;
    uint32_t statusBase = 0;
    uint32_t bridgeBase = 0;
    uint32_t mailboxBase = 0;
    BusAttachment bus;
};

}  // namespace pelmora::bus
