// The two-port handshake of the port boards and of the alternate-command-set
// boards: a data port at `address`, a status port (read) and control port
// (write) at `address` + 1.  Every command byte and every reply byte moves
// singly through the data port after the status port showed the board ready
// (0x80) or a reply byte waiting (0x40); a write to the control port resets
// the board, which shows 0x10 while the reset runs.  Every wait gives up
// after one second, sets its fault bit, and that bit then blocks its
// direction until ResetBoard.
//
// `Base` is the command set on top: StdBoard for the port boards, Board for
// the alternate set.
#pragma once

#include <cstdint>

#include "src/board/BoardTypes.h"
#include "src/board/PlatformBoard.h"
#include "src/bus/BusAttachment.h"
#include "src/platform/Platform.h"

namespace pelmora::bus {

template <class Base>
class PortTransport : public PlatformBoard<Base> {
public:
    // Opens the driver and registers the two-port range at `portBase`:
    // OpenFault when the driver is missing (nothing registered), AttachFault
    // when the driver gives no card handle.  Nothing moves to the board.
    PortTransport(platform::Platform& host, const BoardTypeInfo& type, uint32_t portBase);

    uint8_t ReadRegister(int16_t port) override;
    void WriteRegister(int16_t port, uint8_t value) override;
    bool StatusBit5() override;
    void SendCommand() override;
    void ResetHardware() override;
    uint8_t ReadStatus() override;
    void ReceiveReply(int16_t count) override;
    void PutByte(uint8_t value) override { this->AppendCommandByte(value); }

    // The driver's transfers on this board's own handle.
    uint8_t InByte(uint32_t port);
    void OutByte(uint32_t port, uint8_t value);

private:
    uint32_t StatusPort() const { return this->address + 1; }
    uint8_t ReadStatusPort() { return InByte(StatusPort()); }
    // Polls the status port until `bit` shows, for at most the one-second wait.
    bool WaitForStatusBit(uint8_t bit);
    void Transmit();
    void Receive(int16_t count);

    BusAttachment bus;
};

}  // namespace pelmora::bus
