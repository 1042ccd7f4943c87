#include "bus/PortTransport.h"

#include "board/Board.h"
#include "board/FaultFlags.h"
#include "board/StatusWord.h"
#include "board/StdBoard.h"

namespace pelmora::bus {

namespace {
constexpr uint32_t PortRangeLength = 2;
constexpr uint8_t ReportedStatusBits = 0xF0;  // the low nibble of the status port means nothing

// A register number is a signed 16-bit value; the driver takes it
// sign-extended as an absolute port.
uint32_t AbsolutePort(int16_t port) { return static_cast<uint32_t>(static_cast<int32_t>(port)); }
}  // namespace

template <class Base>
PortTransport<Base>::PortTransport(const BoardTypeInfo& type, uint32_t portBase)
    : Base(type.typeCode, portBase, type.channelCount, *type.sensorCodes, *type.opcodes, type.moduleCount),
      clock(platform::ActiveClock()) {
    if (!bus.DriverOpen()) {
        this->SetFault(FaultFlags::OpenFault);
        return;
    }
    if (!bus.RegisterPortRange(portBase, PortRangeLength)) this->SetFault(FaultFlags::AttachFault);
}

template <class Base>
uint8_t PortTransport<Base>::InByte(uint32_t port) {
    return bus.Driver().InByte(port);
}

template <class Base>
void PortTransport<Base>::OutByte(uint32_t port, uint8_t value) {
    bus.Driver().OutByte(port, value);
}

template <class Base>
uint8_t PortTransport<Base>::ReadRegister(int16_t port) {
    return InByte(AbsolutePort(port));
}

template <class Base>
void PortTransport<Base>::WriteRegister(int16_t port, uint8_t value) {
    OutByte(AbsolutePort(port), value);
}

template <class Base>
bool PortTransport<Base>::StatusBit5() {
    return (ReadStatusPort() & StatusByte::Bit5) != 0;
}

template <class Base>
uint8_t PortTransport<Base>::ReadStatus() {
    return static_cast<uint8_t>(ReadStatusPort() & ReportedStatusBits);
}

template <class Base>
void PortTransport<Base>::SendCommand() {
    Transmit();
    this->RewindReply();
}

template <class Base>
void PortTransport<Base>::ReceiveReply(int16_t count) {
    Transmit();
    Receive(count);
    this->ClearCommand();
}

// Each pending command byte waits for the ready bit.  A byte the board does
// not take in time stops the command there and blocks later transmits.
template <class Base>
void PortTransport<Base>::Transmit() {
    if (this->faultFlags & FaultFlags::CommandFault) return;
    for (uint8_t byte : this->PendingCommand()) {
        const double start = this->Now();
        uint8_t status = ReadStatusPort();
        while ((status & StatusByte::Ready) == 0) {
            if (this->WaitExpired(start)) {
                this->SetFault(FaultFlags::CommandFault);
                return;
            }
            status = ReadStatusPort();
        }
        OutByte(this->address, byte);
    }
}

// Each reply byte waits for the reply bit; the clock is only read when the
// first look finds no byte waiting.
template <class Base>
void PortTransport<Base>::Receive(int16_t count) {
    if (this->faultFlags & FaultFlags::ReplyFault) return;
    for (int16_t i = 0; i < count; ++i) {
        uint8_t status = ReadStatusPort();
        if ((status & StatusByte::ReplyWaiting) == 0) {
            const double start = this->Now();
            status = ReadStatusPort();
            while ((status & StatusByte::ReplyWaiting) == 0) {
                if (this->WaitExpired(start)) {
                    this->SetFault(FaultFlags::ReplyFault);
                    return;
                }
                status = ReadStatusPort();
            }
        }
        this->StoreReplyByte(InByte(this->address));
    }
}

// A control write starts the reset; the board must show it busy, clear the
// busy bit within the wait, and then be ready with no reply waiting.
template <class Base>
void PortTransport<Base>::ResetHardware() {
    OutByte(StatusPort(), 0);
    if ((ReadStatusPort() & StatusByte::ResetBusy) == 0) {
        this->SetFault(FaultFlags::ResetFault);
    } else {
        const double start = this->Now();
        for (;;) {
            if (this->WaitExpired(start)) {
                this->SetFault(FaultFlags::ResetFault);
                break;
            }
            if ((ReadStatusPort() & StatusByte::ResetBusy) == 0) break;
        }
    }
    const uint8_t status = ReadStatusPort();
    if (status & StatusByte::ReplyWaiting) this->SetFault(FaultFlags::ReplyFault);
    if ((status & StatusByte::Ready) == 0) this->SetFault(FaultFlags::CommandFault);
}

template class PortTransport<StdBoard>;
template class PortTransport<Board>;

}  // namespace pelmora::bus
