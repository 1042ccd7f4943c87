#include "src/net/IoNetTransport.h"

#include <algorithm>

#include "src/board/FaultFlags.h"

namespace pelmora::net {

namespace {
constexpr uint16_t MinimumLayerVersion = 0x0101;  // Windows Sockets 1.1
constexpr uint32_t MinimumSockets = 4;
constexpr uint32_t ResetAttemptClears = FaultFlags::TransferFaults | FaultFlags::NetFault;
constexpr int64_t ResetRetryPauseMs = 1000;
}  // namespace

IoNetTransport::IoNetTransport(platform::Platform& host, BoardState& boardState, const BoardTypeInfo& type,
                               uint32_t unitAddress, uint32_t localAddress)
    : clock(host),
      state(boardState),
      moduleTotal(std::clamp(static_cast<int>(type.moduleCount), 0, static_cast<int>(MaxModules))),
      selectedPort(ModuleDataPort(0)),
      channelsPerModule(static_cast<int8_t>(type.channelCount / std::max<int8_t>(type.moduleCount, 1))),
      groupsPerModule(static_cast<int8_t>(channelsPerModule >> 3)),
      socketLayer(host) {
    for (int m = 0; m < moduleTotal; ++m) {
        modulePorts[static_cast<std::size_t>(m)] = ModuleDataPort(static_cast<std::size_t>(m));
    }

    const platform::SocketLayerGrant& layer = socketLayer.Grant();
    if (!layer.started) {
        state.SetFault(FaultFlags::OpenFault);
        return;
    }
    if (layer.version < MinimumLayerVersion || layer.maxSockets < MinimumSockets) {
        state.SetFault(FaultFlags::OpenFault);
        return;
    }
    udpSocket = host.OpenSocket(platform::SocketKind::Udp);
    if (!udpSocket) {
        state.SetFault(FaultFlags::OpenFault);
        return;
    }
    if (udpSocket->Bind({localAddress, 0}) != platform::IoStatus::Done) {
        state.SetFault(FaultFlags::AttachFault);
        return;
    }
    unitEndpoint = {unitAddress, IoNetUnitPort};
}

// The socket closes before the socket layer use ends (member order).
IoNetTransport::~IoNetTransport() = default;

void IoNetTransport::Begin() {
    request.Open();
    expectedReply = 0;
    noModule = false;
}

void IoNetTransport::RouteTo(int m) {
    if (m < 0 || m >= moduleTotal) {
        noModule = true;
        return;
    }
    selectedPort = modulePorts[static_cast<std::size_t>(m)];
}

// A channel or group number is split into the module that holds it and
// its number there.
void IoNetTransport::Select(pelmora::Route what, int16_t& number) {
    if (what == pelmora::Route::Module) {
        RouteTo(number);
        return;
    }
    const int8_t perModule = what == pelmora::Route::Channel ? channelsPerModule : groupsPerModule;
    if (perModule <= 0) {
        RouteTo(-1);
        return;
    }
    RouteTo(number / perModule);
    number = static_cast<int16_t>(number & (perModule - 1));
}

void IoNetTransport::Put(uint8_t value) {
    request.AppendWaitPort(StatusPortOf(selectedPort), ModuleReady);
    request.AppendWritePort(selectedPort, value);
}

void IoNetTransport::Receive(int16_t count) {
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

void IoNetTransport::ClearReply() {
    std::span<uint8_t> reply = state.ReplyStorage();
    std::fill(reply.begin(), reply.end(), uint8_t{0});
    state.SetReplyCursor(SequenceBytes);
}

void IoNetTransport::Send() {
    // A blocked board, a command for no module and a request too long for
    // one datagram send nothing.
    if (state.HasFault(FaultFlags::NetFault) || noModule || request.Overflowed()) {
        ClearReply();
        return;
    }
    for (int attempt = 0; attempt < Tries; ++attempt) {
        ++requestSequence;  // wraps from 65535 to 0
        request.SetSequence(requestSequence);
        if (!SendDatagram(request.Bytes())) {
            state.SetFault(FaultFlags::NetFault);
            ClearReply();
            return;
        }
        if (expectedReply == 0) return;  // no reads: sent once, never confirmed
        // The try's one window opens as its request leaves.
        if (WaitReply(platform::Deadline(clock, DatagramLimitMs))) return;
    }
    state.SetFault(FaultFlags::NetFault);
    ClearReply();
}

// Whatever else arrives is read and dropped within the window but never
// extends it: anyone who can reach the board's port could otherwise hold
// the caller's thread for as long as they keep sending.
bool IoNetTransport::WaitReply(const platform::Deadline& window) {
    const std::size_t wanted = static_cast<std::size_t>(expectedReply) + SequenceBytes;
    do {
        state.RewindReply();
        const platform::IoResult r = udpSocket->ReceiveWithin(state.ReplyStorage(), window);
        if (r.status == platform::IoStatus::TimedOut) return false;  // nothing more within the window
        // Only the unit may answer: anyone else on the network could
        // otherwise feed the board false readings.  The unit may answer
        // from any port.  A failed receive, a datagram of the wrong length
        // or a stale one is discarded.
        if (r.status == platform::IoStatus::Done && r.length == wanted && r.from.address == unitEndpoint.address) {
            const uint8_t low = TakeByte();
            const uint8_t high = TakeByte();
            if (static_cast<uint16_t>(high << 8 | low) == requestSequence) return true;
        }
    } while (!window.Expired());
    state.RewindReply();
    return false;
}

bool IoNetTransport::SendDatagram(std::span<const uint8_t> datagram) {
    // The socket nearly always takes a datagram at once: the limit's clock
    // is read only if it does not.
    const auto limit = platform::Deadline::FromFirstLook(clock, DatagramLimitMs);
    const platform::IoResult r = udpSocket->SendWithin(datagram, unitEndpoint, limit);
    return r.status == platform::IoStatus::Done && r.length == datagram.size();
}

IoNetTransport::ModuleStatus IoNetTransport::QueryModuleStatus() {
    BeginOwnRequest();
    const int modules = moduleTotal;
    for (int m = 0; m < modules; ++m) {
        request.AppendReadPort(StatusPortOf(modulePorts[static_cast<std::size_t>(m)]));
        ++expectedReply;
    }
    Send();
    ModuleStatus status{0, modules > 0 ? uint8_t{0xFF} : uint8_t{0}};
    for (int m = 0; m < modules; ++m) {
        const uint8_t b = TakeByte();
        status.any = static_cast<uint8_t>(status.any | b);
        status.all = static_cast<uint8_t>(status.all & b);
    }
    return status;
}

uint8_t IoNetTransport::ReadRegister(int16_t port) {
    BeginOwnRequest();
    request.AppendReadPort(static_cast<uint16_t>(port));
    ++expectedReply;
    Send();
    return TakeByte();
}

void IoNetTransport::WriteRegister(int16_t port, uint8_t value) {
    BeginOwnRequest();
    request.AppendWritePort(static_cast<uint16_t>(port), value);
    Send();
}

int16_t IoNetTransport::UnitVersion() {
    BeginOwnRequest();
    request.AppendUnitVersion();
    expectedReply = static_cast<int16_t>(expectedReply + 2);
    Send();
    const uint8_t low = TakeByte();
    const uint8_t high = TakeByte();
    return static_cast<int16_t>(high << 8 | low);
}

bool IoNetTransport::UnitRestarted() {
    BeginOwnRequest();
    request.AppendResetCheck();
    ++expectedReply;
    Send();
    return TakeByte() != 0;
}

void IoNetTransport::SetUnitTimeout(int32_t timeout) {
    const int32_t t = std::min(timeout, static_cast<int32_t>(MaxTimeoutValue));
    BeginOwnRequest();
    request.AppendSetTimeout(static_cast<uint32_t>(t) & MaxTimeoutValue);
    Send();
}

uint32_t IoNetTransport::ResetAttempt() {
    state.ClearFaults(ResetAttemptClears);

    // The reset command on every module's control port, and each module's
    // status right after it: a module that took the reset shows it busy.
    BeginOwnRequest();
    const int modules = moduleTotal;
    for (int m = 0; m < modules; ++m) {
        const uint16_t control = StatusPortOf(modulePorts[static_cast<std::size_t>(m)]);
        request.AppendWritePort(control, 0);
        request.AppendReadPort(control);
        ++expectedReply;
    }
    Send();
    uint8_t busy = ModuleResetBusy;
    for (int m = 0; m < modules; ++m) busy = static_cast<uint8_t>(busy & TakeByte());

    uint32_t result = 0;
    if (busy == 0) {
        result = FaultFlags::ResetFault;
    } else {
        const auto settled = [&] { return (ReadStatus() & ModuleResetBusy) == 0; };
        if (!platform::PollUntil(platform::Deadline(clock, StatusWaitMs), settled)) {
            result = FaultFlags::ResetFault;
        }
    }
    if ((ReadStatus() & ModuleReplyWaiting) != 0) result |= FaultFlags::ReplyFault;
    if ((QueryModuleStatus().all & ModuleReady) == 0) result |= FaultFlags::CommandFault;
    return result;
}

void IoNetTransport::Reset() {
    const uint32_t first = ResetAttempt();
    if (first == 0) return;
    // The unit's modules get a second to settle before the second attempt.
    platform::PauseUntil(platform::Deadline(clock, ResetRetryPauseMs));
    if (ResetAttempt() == 0) return;
    state.SetFault(first);
}

}  // namespace pelmora::net
