// The PCI card's bridge reset and mailbox transport.
#include "src/bus/PciBoard.h"

#include "src/board/FaultFlags.h"
#include "src/board/StatusWord.h"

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

PciBoard::PciBoard(platform::Platform& host, const BoardTypeInfo& type, uint32_t busAndSlot)
    : PlatformBoard(host, type.typeCode, busAndSlot, type.channelCount, *type.sensorCodes, *type.opcodes,
                    type.moduleCount),
      bus(host.Driver()) {
    bus.Card().SetCardHandle(0);
    if (!bus.DriverOpen()) {
        SetFault(FaultFlags::OpenFault);
        return;
    }
    Discover(busAndSlot);
}

uint8_t PciBoard::InByte(uint32_t port) { return bus.Driver().InByte(port); }
void PciBoard::OutByte(uint32_t port, uint8_t value) { bus.Driver().OutByte(port, value); }
void PciBoard::OutDword(uint32_t port, uint32_t value) { bus.Driver().OutDword(port, value); }

uint8_t PciBoard::StatusRegister() { return InByte(statusBase + StatusRegisterOffset); }

template <class Condition>
bool PciBoard::WaitForStatus(Condition met) {
    return WaitFor([&] { return met(StatusRegister()); });
}

bool PciBoard::StatusBit5() { return (StatusRegister() & StatusByte::Bit5) != 0; }

uint8_t PciBoard::ReadStatus() { return StatusRegister(); }

void PciBoard::SendCommand() {
    Transmit();
    RewindReply();
}

void PciBoard::ReceiveReply(int16_t count) {
    Transmit();
    Receive(count);
}

// The whole command goes into the command area after one wait for the
// ready bit.  A command longer than the area is refused whole: written in
// part, its first bytes would read to the board as some other, complete
// command; written in full, it would run past the mailbox.
void PciBoard::Transmit() {
    if (faultFlags & FaultFlags::CommandFault) return;
    const std::span<const uint8_t> command = PendingCommand();
    if (command.empty()) return;
    if (command.size() > CommandAreaSize) {
        SetFault(FaultFlags::CommandFault);
        ClearCommand();
        return;
    }
    if (!WaitForStatus([](uint8_t status) { return (status & StatusByte::Ready) != 0; })) {
        SetFault(FaultFlags::CommandFault);
        return;
    }
    for (std::size_t i = 0; i < command.size(); ++i) {
        OutByte(mailboxBase + CommandAreaOffset + static_cast<uint32_t>(i), command[i]);
    }
    OutByte(mailboxBase + HandshakeOffset, 0);
    ClearCommand();
}

// One wait for the reply bit, then the reply from the start of the mailbox
// and the read of the handshake register that acknowledges it.  A negative
// count waits and acknowledges but reads no byte.
void PciBoard::Receive(int16_t count) {
    if ((faultFlags & FaultFlags::ReplyFault) || count == 0) return;
    if (!WaitForStatus([](uint8_t status) { return (status & StatusByte::ReplyWaiting) != 0; })) {
        SetFault(FaultFlags::ReplyFault);
        return;
    }
    for (int16_t i = 0; i < count; ++i) StoreReplyByte(InByte(mailboxBase + static_cast<uint32_t>(i)));
    InByte(mailboxBase + HandshakeOffset);
}

void PciBoard::ResetHardware() {
    for (uint32_t value : BridgeResetSequence) OutDword(bridgeBase + BridgeControlOffset, value);
    if ((StatusRegister() & StatusByte::ResetBusy) == 0) {
        SetFault(FaultFlags::ResetFault);
    } else if (!WaitForStatus([](uint8_t status) { return (status & StatusByte::ResetBusy) == 0; })) {
        SetFault(FaultFlags::ResetFault);
    }
    if (StatusRegister() & StatusByte::ReplyWaiting) SetFault(FaultFlags::ReplyFault);
    if ((StatusRegister() & StatusByte::Ready) == 0) SetFault(FaultFlags::CommandFault);
}

}  // namespace pelmora::bus
