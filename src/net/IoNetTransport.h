// Boards of types 430 and 431: one or two board modules behind an IoNet
// unit, reached by UDP.
//
// Each module has the two-port interface of a port board (data port, and
// above it the status port when read and the control port when written).
// The unit drives that handshake on its own bus; the transport sends it,
// per command, one request datagram whose chain of sub-commands waits for
// the status bits, writes the command bytes and reads the reply bytes, and
// takes one reply datagram holding every byte read.  A request is tried at
// most three times under new sequence numbers; after that, or after a
// failed send, NetFault stops all traffic until ResetBoard.
//
// Datagrams go through the transport's own UDP socket from the platform,
// and every wait reads the platform's clock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "src/board/BoardState.h"
#include "src/board/BoardTypes.h"
#include "src/board/Transport.h"
#include "src/net/IoNetRequest.h"
#include "src/platform/Deadline.h"
#include "src/platform/Platform.h"

namespace pelmora::net {

class IoNetTransport final : public Transport {
public:
    static constexpr int Tries = 3;
    static constexpr int64_t DatagramLimitMs = 200;  // for the socket to take a request, and per try's reply

    // Starts the socket layer and opens a UDP socket bound to
    // `localAddress` (0: any interface) and a port the system picks, for
    // the unit at `unitAddress` holding the modules of `type`.  OpenFault
    // when the layer or the socket cannot be had, AttachFault when the bind
    // fails.  Sends nothing.
    IoNetTransport(platform::Platform& host, BoardState& state, const BoardTypeInfo& type, uint32_t unitAddress,
                   uint32_t localAddress);
    ~IoNetTransport() override;

    void Begin() override;
    void Select(Route what, int16_t& number) override;
    void Put(uint8_t value) override;
    void Receive(int16_t count) override;
    void Send() override;
    uint8_t ReadStatus() override { return QueryModuleStatus().any; }
    void Reset() override;
    // Any port of the unit's bus.
    uint8_t ReadRegister(int16_t port) override;
    void WriteRegister(int16_t port, uint8_t value) override;
    bool UnitRestarted() override;
    void SetUnitTimeout(int32_t timeout) override;
    int16_t UnitVersion() override;

private:
    struct ModuleStatus {
        uint8_t any = 0;  // OR of the modules' status bytes
        uint8_t all = 0;  // AND of them
    };
    // Opens a request of the transport's own (status, registers, unit
    // requests), as a command opens one.
    void BeginOwnRequest() {
        Begin();
        state.RewindReply();
    }
    // One datagram to the unit; false when the socket did not take it
    // whole within the limit.
    bool SendDatagram(std::span<const uint8_t> datagram);
    // Waits, until `window` expires, for the reply that matches the request
    // just sent.
    bool WaitReply(const platform::Deadline& window);
    // One reset of every module; the fault bits it found, 0 on success.
    uint32_t ResetAttempt();
    // One status request for every module.
    ModuleStatus QueryModuleStatus();
    // Routes to module `m`, or to none when m is not a module of this
    // board: the command is then not sent at all.
    void RouteTo(int m);
    // A command that is dropped or that got no reply decodes zeros.
    void ClearReply();
    uint8_t TakeByte() { return state.TakeReplyByte(); }

    platform::Platform& clock;
    BoardState& state;
    int moduleTotal;  // modules this board addresses (never more than it has ports for)
    uint16_t selectedPort;
    int8_t channelsPerModule;
    int8_t groupsPerModule;
    std::array<uint16_t, MaxModules> modulePorts{};
    int16_t expectedReply = 0;
    uint16_t requestSequence = 0;
    IoNetRequest request;
    bool noModule = false;  // the command addressed no module of this board
    platform::SocketLayerUse socketLayer;  // declared before the socket: ended after it is closed
    std::unique_ptr<platform::DatagramSocket> udpSocket;
    platform::Ipv4Endpoint unitEndpoint;
};

}  // namespace pelmora::net
