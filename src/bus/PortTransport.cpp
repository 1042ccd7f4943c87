#include "src/bus/PortTransport.h"

#include "src/board/FaultFlags.h"
#include "src/board/StatusWord.h"
#include "src/platform/Deadline.h"

namespace pelmora::bus {

namespace {
constexpr uint8_t ReportedStatusBits = 0xF0;  // the low nibble of the status port means nothing

uint32_t AbsolutePort(int16_t port) { return static_cast<uint32_t>(static_cast<int32_t>(port)); }
}  // namespace

PortTransport::PortTransport(platform::Platform& host, BoardState& boardState, uint32_t portBase)
    : clock(host), state(boardState), bus(host.Driver()) {
    if (!bus.DriverOpen()) {
        state.SetFault(FaultFlags::OpenFault);
        return;
    }
    if (!bus.RegisterPortRange(portBase, PortRangeLength)) state.SetFault(FaultFlags::AttachFault);
}

uint8_t PortTransport::ReadRegister(int16_t port) { return bus.Driver().InByte(AbsolutePort(port)); }

void PortTransport::WriteRegister(int16_t port, uint8_t value) { bus.Driver().OutByte(AbsolutePort(port), value); }

uint8_t PortTransport::ReadStatus() { return static_cast<uint8_t>(ReadStatusPort() & ReportedStatusBits); }

void PortTransport::Send() {
    Transmit();
    state.RewindReply();
}

void PortTransport::Receive(int16_t count) {
    Transmit();
    ReceiveBytes(count);
    state.ClearCommand();
}

bool PortTransport::WaitForStatusBit(uint8_t bit) {
    return platform::PollUntil(platform::Deadline(clock, StatusWaitMs),
                               [&] { return (ReadStatusPort() & bit) != 0; });
}

// Each pending command byte waits for the ready bit.  A byte the board does
// not take in time stops the command there and blocks later transmits.
void PortTransport::Transmit() {
    if (state.HasFault(FaultFlags::CommandFault)) return;
    for (uint8_t byte : state.PendingCommand()) {
        if (!WaitForStatusBit(StatusByte::Ready)) {
            state.SetFault(FaultFlags::CommandFault);
            return;
        }
        bus.Driver().OutByte(DataPort(), byte);
    }
}

// Each reply byte waits for the reply bit; the clock is only read when the
// first look finds no byte waiting.
void PortTransport::ReceiveBytes(int16_t count) {
    if (state.HasFault(FaultFlags::ReplyFault)) return;
    for (int16_t i = 0; i < count; ++i) {
        if ((ReadStatusPort() & StatusByte::ReplyWaiting) == 0 && !WaitForStatusBit(StatusByte::ReplyWaiting)) {
            state.SetFault(FaultFlags::ReplyFault);
            return;
        }
        state.StoreReplyByte(bus.Driver().InByte(DataPort()));
    }
}

// A control write starts the reset; the board must show it busy, clear the
// busy bit within the wait, and then be ready with no reply waiting.  The
// wait looks at the clock before each look at the busy bit.
void PortTransport::Reset() {
    bus.Driver().OutByte(StatusPort(), 0);
    if ((ReadStatusPort() & StatusByte::ResetBusy) == 0) {
        state.SetFault(FaultFlags::ResetFault);
    } else {
        const platform::Deadline wait(clock, StatusWaitMs);
        const auto cleared = [&] { return (ReadStatusPort() & StatusByte::ResetBusy) == 0; };
        if (wait.Expired() || !platform::PollUntil(wait, cleared)) state.SetFault(FaultFlags::ResetFault);
    }
    const uint8_t status = ReadStatusPort();
    if (status & StatusByte::ReplyWaiting) state.SetFault(FaultFlags::ReplyFault);
    if ((status & StatusByte::Ready) == 0) state.SetFault(FaultFlags::CommandFault);
}

}  // namespace pelmora::bus
