#include "src/net/IoNetBoard.h"

#include <algorithm>

#include "src/board/FaultFlags.h"

namespace pelmora {

using namespace ionet;

namespace {
constexpr uint16_t MinimumLayerVersion = 0x0101;  // Windows Sockets 1.1
constexpr uint32_t MinimumSockets = 4;
constexpr uint32_t ResetAttemptClears = FaultFlags::TransferFaults | FaultFlags::NetFault;
constexpr double ResetRetryPauseSeconds = 1.0;
}  // namespace

IoNetBoard::IoNetBoard(platform::Platform& host, const BoardTypeInfo& type, uint32_t unitAddress,
                       uint32_t localAddress)
    : PlatformBoard(host, type.typeCode, unitAddress, type.channelCount, *type.sensorCodes, *type.opcodes,
                    type.moduleCount),
      selectedPort(ModuleDataPort(0)),
      channelsPerModule(static_cast<int8_t>(channelCount / std::max<int8_t>(moduleCount, 1))),
      groupsPerModule(static_cast<int8_t>(channelsPerModule >> 3)),
      socketLayer(host) {
    const auto modules = std::clamp<std::size_t>(static_cast<std::size_t>(std::max<int8_t>(moduleCount, 0)), 0,
                                                 MaxModules);
    for (std::size_t m = 0; m < modules; ++m) modulePorts[m] = ModuleDataPort(m);

    const platform::SocketLayerGrant& layer = socketLayer.Grant();
    if (!layer.started) {
        SetFault(FaultFlags::OpenFault);
        return;
    }
    if (layer.version < MinimumLayerVersion || layer.maxSockets < MinimumSockets) {
        SetFault(FaultFlags::OpenFault);
        return;
    }
    udpSocket = host.OpenSocket(platform::SocketKind::Udp);
    if (!udpSocket) {
        SetFault(FaultFlags::OpenFault);
        return;
    }
    if (udpSocket->Bind({localAddress, 0}) != platform::BindResult::Bound) {
        SetFault(FaultFlags::AttachFault);
        return;
    }
    unitEndpoint = {unitAddress, IoNetUnitPort};
}

// The socket closes before the socket layer use ends (member order).
IoNetBoard::~IoNetBoard() = default;

int IoNetBoard::ModuleTotal() const {
    return std::clamp(static_cast<int>(moduleCount), 0, static_cast<int>(MaxModules));
}

void IoNetBoard::BeginCommand() {
    request.Open();
    expectedReply = 0;
    noModule = false;
    RewindReply();
}

void IoNetBoard::Route(int m) {
    if (m < 0 || m >= ModuleTotal()) {
        noModule = true;
        return;
    }
    selectedPort = modulePorts[static_cast<std::size_t>(m)];
}

void IoNetBoard::SelectModule(int16_t module) { Route(module); }

void IoNetBoard::SelectChannel(int16_t& channel) {
    if (channelsPerModule <= 0) {
        Route(-1);
        return;
    }
    Route(channel / channelsPerModule);
    channel = static_cast<int16_t>(channel & (channelsPerModule - 1));
}

void IoNetBoard::SelectGroup(int16_t& group) {
    if (groupsPerModule <= 0) {
        Route(-1);
        return;
    }
    Route(group / groupsPerModule);
    group = static_cast<int16_t>(group & (groupsPerModule - 1));
}

void IoNetBoard::PutByte(uint8_t value) {
    request.AppendWaitPort(StatusPortOf(selectedPort), ModuleReady);
    request.AppendWritePort(selectedPort, value);
}

void IoNetBoard::ReceiveReply(int16_t count) {
    if (count <= 0) return;
    // The reply, sequence number included, must fit one datagram.
    if (static_cast<std::size_t>(expectedReply) + static_cast<std::size_t>(count) + SequenceBytes > MaxDatagram) {
        noModule = true;
        return;
    }
    if (count >= 2) request.AppendRepeatBegin(static_cast<uint16_t>(count));
    request.AppendWaitPort(StatusPortOf(selectedPort), ModuleReplyWaiting);
    request.AppendReadPort(selectedPort);
    if (count >= 2) request.AppendRepeatEnd();
    expectedReply = static_cast<int16_t>(expectedReply + count);
}

void IoNetBoard::ClearReply() {
    std::span<uint8_t> reply = ReplyStorage();
    std::fill(reply.begin(), reply.end(), uint8_t{0});
    SetReplyCursor(SequenceBytes);
}

void IoNetBoard::SendCommand() {
    // A blocked board, a command for no module and a request too long for
    // one datagram send nothing.
    if ((faultFlags & FaultFlags::NetFault) != 0 || noModule || request.Overflowed()) {
        ClearReply();
        return;
    }
    for (int attempt = 0; attempt < Tries; ++attempt) {
        ++requestSequence;  // wraps from 65535 to 0
        request.SetSequence(requestSequence);
        if (!SendDatagram(request.Bytes())) {
            SetFault(FaultFlags::NetFault);
            ClearReply();
            return;
        }
        if (expectedReply == 0) return;  // no reads: sent once, never confirmed
        // The try's one window opens as its request leaves.
        if (WaitReply(platform::Deadline(*this, DatagramLimitSeconds))) return;
    }
    SetFault(FaultFlags::NetFault);
    ClearReply();
}

// Whatever else arrives is read and dropped within the window but never
// extends it: anyone who can reach the board's port could otherwise hold
// the caller's thread for as long as they keep sending.
bool IoNetBoard::WaitReply(const platform::Deadline& window) {
    const auto wanted = static_cast<int16_t>(expectedReply + static_cast<int16_t>(SequenceBytes));
    do {
        RewindReply();
        const int16_t n = ReceiveDatagram(ReplyStorage(), window);
        if (n == 0) return false;  // nothing more within the window
        if (n == wanted && ReadLE16() == requestSequence) return true;
        // Stale, of the wrong length, not from the unit, or a failed
        // receive: discarded.
    } while (!window.Expired());
    RewindReply();
    return false;
}

bool IoNetBoard::SendDatagram(std::span<const uint8_t> datagram) {
    // The socket nearly always takes a datagram at once: the limit's clock
    // is read only if it does not.
    const auto limit = platform::Deadline::FromFirstLook(*this, DatagramLimitSeconds);
    return udpSocket->SendWithin(datagram, unitEndpoint, limit) == static_cast<int32_t>(datagram.size());
}

int16_t IoNetBoard::ReceiveDatagram(std::span<uint8_t> buffer, const platform::Deadline& window) {
    const platform::Received r = udpSocket->ReceiveWithin(buffer, window);
    if (r.outcome == platform::Received::Outcome::TimedOut) return 0;
    // A failed receive, or an empty datagram: no reply either; 0 stays
    // "nothing came".
    if (r.outcome == platform::Received::Outcome::Failed || r.length == 0) return -1;
    // Only the unit may answer: anyone else on the network could otherwise
    // feed the board false readings.  The unit may answer from any port.
    if (r.from.address != unitEndpoint.address) return -1;
    return static_cast<int16_t>(r.length);
}

IoNetBoard::ModuleStatus IoNetBoard::QueryModuleStatus() {
    BeginCommand();
    const int modules = ModuleTotal();
    for (int m = 0; m < modules; ++m) {
        request.AppendReadPort(StatusPortOf(modulePorts[static_cast<std::size_t>(m)]));
        ++expectedReply;
    }
    SendCommand();
    ModuleStatus status{0, modules > 0 ? uint8_t{0xFF} : uint8_t{0}};
    for (int m = 0; m < modules; ++m) {
        const uint8_t b = TakeReplyByte();
        status.any = static_cast<uint8_t>(status.any | b);
        status.all = static_cast<uint8_t>(status.all & b);
    }
    return status;
}

uint8_t IoNetBoard::ReadStatus() { return QueryModuleStatus().any; }

bool IoNetBoard::StatusBit5() { return ((ReadStatus() >> 5) & 1) != 0; }

uint8_t IoNetBoard::ReadRegister(int16_t port) {
    BeginCommand();
    request.AppendReadPort(static_cast<uint16_t>(port));
    ++expectedReply;
    SendCommand();
    return TakeReplyByte();
}

void IoNetBoard::WriteRegister(int16_t port, uint8_t value) {
    BeginCommand();
    request.AppendWritePort(static_cast<uint16_t>(port), value);
    SendCommand();
}

int16_t IoNetBoard::GetIoNetVersion() {
    BeginCommand();
    request.AppendUnitVersion();
    expectedReply = static_cast<int16_t>(expectedReply + 2);
    SendCommand();
    return static_cast<int16_t>(ReadLE16());
}

bool IoNetBoard::ChkIoNetReset() {
    BeginCommand();
    request.AppendResetCheck();
    ++expectedReply;
    SendCommand();
    if (TakeReplyByte() == 0) return false;
    ResetState();
    return true;
}

void IoNetBoard::SetIoNetTimeout(int32_t timeout) {
    const int32_t t = std::min(timeout, static_cast<int32_t>(MaxTimeoutValue));
    BeginCommand();
    request.AppendSetTimeout(static_cast<uint32_t>(t) & MaxTimeoutValue);
    SendCommand();
    ioNetTimeout = t;
}

uint32_t IoNetBoard::ResetAttempt() {
    faultFlags &= ~ResetAttemptClears;

    // The reset command on every module's control port, and each module's
    // status right after it: a module that took the reset shows it busy.
    BeginCommand();
    const int modules = ModuleTotal();
    for (int m = 0; m < modules; ++m) {
        const uint16_t control = StatusPortOf(modulePorts[static_cast<std::size_t>(m)]);
        request.AppendWritePort(control, 0);
        request.AppendReadPort(control);
        ++expectedReply;
    }
    SendCommand();
    uint8_t busy = ModuleResetBusy;
    for (int m = 0; m < modules; ++m) busy = static_cast<uint8_t>(busy & TakeReplyByte());

    uint32_t result = 0;
    if (busy == 0) {
        result = FaultFlags::ResetFault;
    } else {
        if (!WaitFor([&] { return (ReadStatus() & ModuleResetBusy) == 0; })) {
            result = FaultFlags::ResetFault;
        }
    }
    if ((ReadStatus() & ModuleReplyWaiting) != 0) result |= FaultFlags::ReplyFault;
    if ((QueryModuleStatus().all & ModuleReady) == 0) result |= FaultFlags::CommandFault;
    return result;
}

void IoNetBoard::ResetHardware() {
    const uint32_t first = ResetAttempt();
    if (first == 0) return;
    // The unit's modules get a second to settle before the second attempt.
    platform::PauseUntil(platform::Deadline(*this, ResetRetryPauseSeconds));
    if (ResetAttempt() == 0) return;
    SetFault(first);
}

}  // namespace pelmora
