// The PCI card's mailbox transport and bridge reset.
#include "src/bus/PciTransport.h"

#include "src/board/FaultFlags.h"
#include "src/board/StatusWord.h"
#include "src/platform/Deadline.h"

namespace pelmora::bus {

namespace {

constexpr uint32_t StatusRegisterOffset = 0x1C;
constexpr uint32_t BridgeControlOffset = 0x50;
constexpr uint32_t HandshakeOffset = 0xEB;
constexpr uint32_t CommandAreaOffset = 0xF0;

// Written to the bridge's control register in this order: the local bus
// reset pulses the board processor's reset line, then everything is
// released again.
constexpr std::array<uint32_t, 4> BridgeResetSequence{0x40684042, 0x00684042, 0x02684042, 0x00684042};

}  // namespace

PciTransport::PciTransport(platform::Platform& host, BoardState& boardState, int16_t typeCode, uint32_t busAndSlot)
    : clock(host), state(boardState), boardType(typeCode), bus(host.Driver()) {
    bus.Card().SetCardHandle(0);
    if (!bus.DriverOpen()) {
        state.SetFault(FaultFlags::OpenFault);
        return;
    }
    Discover(busAndSlot);
}

uint8_t PciTransport::StatusRegister() { return bus.Driver().InByte(statusBase + StatusRegisterOffset); }

template <class Condition>
bool PciTransport::WaitForStatus(Condition met) {
    return platform::PollUntil(platform::Deadline(clock, StatusWaitMs), [&] { return met(StatusRegister()); });
}

void PciTransport::Send() {
    Transmit();
    state.RewindReply();
}

void PciTransport::Receive(int16_t count) {
    Transmit();
    ReceiveBytes(count);
}

// The whole command goes into the command area after one wait for the
// ready bit.  A command longer than the area is refused whole: written in
// part, its first bytes would read to the board as some other, complete
// command; written in full, it would run past the mailbox.
void PciTransport::Transmit() {
    if (state.HasFault(FaultFlags::CommandFault)) return;
    const std::span<const uint8_t> command = state.PendingCommand();
    if (command.empty()) return;
    if (command.size() > CommandAreaSize) {
        state.SetFault(FaultFlags::CommandFault);
        state.ClearCommand();
        return;
    }
    if (!WaitForStatus([](uint8_t status) { return (status & StatusByte::Ready) != 0; })) {
        state.SetFault(FaultFlags::CommandFault);
        return;
    }
    for (std::size_t i = 0; i < command.size(); ++i) {
        bus.Driver().OutByte(mailboxBase + CommandAreaOffset + static_cast<uint32_t>(i), command[i]);
    }
    bus.Driver().OutByte(mailboxBase + HandshakeOffset, 0);
    state.ClearCommand();
}

// One wait for the reply bit, then the reply from the start of the mailbox
// and the read of the handshake register that acknowledges it.  A negative
// count waits and acknowledges but reads no byte.
void PciTransport::ReceiveBytes(int16_t count) {
    if (state.HasFault(FaultFlags::ReplyFault) || count == 0) return;
    if (!WaitForStatus([](uint8_t status) { return (status & StatusByte::ReplyWaiting) != 0; })) {
        state.SetFault(FaultFlags::ReplyFault);
        return;
    }
    for (int16_t i = 0; i < count; ++i) state.StoreReplyByte(bus.Driver().InByte(mailboxBase + static_cast<uint32_t>(i)));
    bus.Driver().InByte(mailboxBase + HandshakeOffset);
}

void PciTransport::Reset() {
    for (uint32_t value : BridgeResetSequence) bus.Driver().OutDword(bridgeBase + BridgeControlOffset, value);
    if ((StatusRegister() & StatusByte::ResetBusy) == 0) {
        state.SetFault(FaultFlags::ResetFault);
    } else if (!WaitForStatus([](uint8_t status) { return (status & StatusByte::ResetBusy) == 0; })) {
        state.SetFault(FaultFlags::ResetFault);
    }
    if (StatusRegister() & StatusByte::ReplyWaiting) state.SetFault(FaultFlags::ReplyFault);
    if ((StatusRegister() & StatusByte::Ready) == 0) state.SetFault(FaultFlags::CommandFault);
}

}  // namespace pelmora::bus
