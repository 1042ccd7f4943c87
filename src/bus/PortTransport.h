// The two-port handshake of the port boards (types 210 to 214) and of the
// alternate-command-set boards (540 to 543): a data port at the board's
// address, a status port (read) and control port (write) at address + 1.
// Every command byte and every reply byte moves singly through the data
// port after the status port showed the board ready (0x80) or a reply
// byte waiting (0x40); a write to the control port resets the board, which
// shows 0x10 while the reset runs.  Every wait gives up after one second,
// sets its fault bit, and that bit then blocks its direction until
// ResetBoard.
#pragma once

#include <cstdint>

#include "src/board/BoardState.h"
#include "src/board/Transport.h"
#include "src/bus/BusAttachment.h"
#include "src/platform/Platform.h"

namespace pelmora::bus {

// A port board takes two ports from its base: the data port, and above it
// the status port (read) and control port (written).
inline constexpr uint32_t PortRangeLength = 2;

class PortTransport final : public Transport {
public:
    // Opens the driver and registers the two-port range at `portBase`:
    // OpenFault when the driver is missing (nothing registered), AttachFault
    // when the driver gives no card handle.  Nothing moves to the board.
    PortTransport(platform::Platform& host, BoardState& state, uint32_t portBase);

    void Put(uint8_t value) override { state.AppendCommandByte(value); }
    void Receive(int16_t count) override;
    void Send() override;
    uint8_t ReadStatus() override;
    void Reset() override;
    // Any port: a register number is a signed 16-bit value, taken
    // sign-extended as an absolute port.
    uint8_t ReadRegister(int16_t port) override;
    void WriteRegister(int16_t port, uint8_t value) override;

private:
    uint32_t DataPort() const { return state.address; }
    uint32_t StatusPort() const { return state.address + 1; }
    uint8_t ReadStatusPort() { return bus.Driver().InByte(StatusPort()); }
    // Polls the status port until `bit` shows, for at most the one-second wait.
    bool WaitForStatusBit(uint8_t bit);
    void Transmit();
    void ReceiveBytes(int16_t count);

    platform::Platform& clock;
    BoardState& state;
    BusAttachment bus;
};

}  // namespace pelmora::bus
