#include "src/bus/PortTransport.h"

#include "src/board/Board.h"
#include "src/board/FaultFlags.h"
#include "src/board/StatusWord.h"
#include "src/board/StdBoard.h"

namespace pelmora::bus {

namespace {
constexpr uint32_t PortRangeLength = 2;
constexpr uint8_t ReportedStatusBits = 0xF0;  // the low nibble of the status port means nothing

// A register number is a signed 16-bit value; the driver takes it
// sign-extended as an absolute port.
uint32_t AbsolutePort(int16_t port) { return static_cast<uint32_t>(static_cast<int32_t>(port)); }
}  // namespace

template <class Base>
PortTransport<Base>::PortTransport(platform::Platform& host, const BoardTypeInfo& type, uint32_t portBase)
    : PlatformBoard<Base>(host, type.typeCode, portBase, type.channelCount, *type.sensorCodes, *type.opcodes,
                          type.moduleCount),
      bus(host.Driver()) {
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

template <class Base>
bool PortTransport<Base>::WaitForStatusBit(uint8_t bit) {
    return this->WaitFor([&] { return (ReadStatusPort() & bit) != 0; });
}

// Each pending command byte waits for the ready bit.  A byte the board does
// not take in time stops the command there and blocks later transmits.
template <class Base>
void PortTransport<Base>::Transmit() {
    if (this->faultFlags & FaultFlags::CommandFault) return;
    for (uint8_t byte : this->PendingCommand()) {
        if (!WaitForStatusBit(StatusByte::Ready)) {
            this->SetFault(FaultFlags::CommandFault);
            return;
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
        if ((ReadStatusPort() & StatusByte::ReplyWaiting) == 0 && !WaitForStatusBit(StatusByte::ReplyWaiting)) {
            this->SetFault(FaultFlags::ReplyFault);
            return;
        }
        this->StoreReplyByte(InByte(this->address));
    }
}

// A control write starts the reset; the board must show it busy, clear the
// busy bit within the wait, and then be ready with no reply waiting.  The
// wait looks at the clock before each look at the busy bit.
template <class Base>
void PortTransport<Base>::ResetHardware() {
    OutByte(StatusPort(), 0);
    if ((ReadStatusPort() & StatusByte::ResetBusy) == 0) {
        this->SetFault(FaultFlags::ResetFault);
    } else {
        const platform::Deadline wait(*this, Base::StatusWaitSeconds);
        const auto cleared = [&] { return (ReadStatusPort() & StatusByte::ResetBusy) == 0; };
        if (wait.Expired() || !platform::PollUntil(wait, cleared)) this->SetFault(FaultFlags::ResetFault);
    }
    const uint8_t status = ReadStatusPort();
    if (status & StatusByte::ReplyWaiting) this->SetFault(FaultFlags::ReplyFault);
    if ((status & StatusByte::Ready) == 0) this->SetFault(FaultFlags::CommandFault);
}

template class PortTransport<StdBoard>;
template class PortTransport<Board>;

}  // namespace pelmora::bus
