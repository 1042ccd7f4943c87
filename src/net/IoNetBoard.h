// Boards of types 430 and 431: one or two board modules behind an IoNet
// unit, reached by UDP.
//
// Each module has the two-port interface of a port board (data port, and
// above it the status port when read and the control port when written).
// The unit drives that handshake on its own bus; the library sends it, per
// command, one request datagram whose chain of sub-commands waits for the
// status bits, writes the command bytes and reads the reply bytes, and
// takes one reply datagram holding every byte read.  A request is tried at
// most three times under new sequence numbers; after that, or after a
// failed send, NetFault stops all traffic until ResetBoard.
//
// Datagrams go through the board's own UDP socket from the platform, and
// every wait reads the platform's clock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "src/board/BoardTypes.h"
#include "src/board/PlatformBoard.h"
#include "src/board/StdBoard.h"
#include "src/net/IoNetRequest.h"
#include "src/platform/Platform.h"

namespace pelmora {

class IoNetBoard final : public PlatformBoard<StdBoard> {
public:
    static constexpr int Tries = 3;
    static constexpr double DatagramLimitSeconds = 0.2;  // for the socket to take a request, and per try's reply

    // Starts the socket layer and opens the board's UDP socket bound to
    // `localAddress` (0: any interface) and a port the system picks.
    // OpenFault when the layer or the socket cannot be had, AttachFault
    // when the bind fails.  Sends nothing.
    IoNetBoard(platform::Platform& host, const BoardTypeInfo& type, uint32_t unitAddress, uint32_t localAddress);
    ~IoNetBoard() override;

    bool ChkIoNetReset() override;
    int32_t GetIoNetTimeout() override { return ioNetTimeout; }
    void SetIoNetTimeout(int32_t timeout) override;
    int16_t GetIoNetVersion() override;
    int16_t GetProductID() override { return boardType; }
    uint8_t ReadRegister(int16_t port) override;
    void WriteRegister(int16_t port, uint8_t value) override;
    bool StatusBit5() override;
    void BeginCommand() override;
    void SendCommand() override;
    void ResetHardware() override;
    uint8_t ReadStatus() override;
    void ReceiveReply(int16_t count) override;
    void SelectModule(int16_t module) override;
    void SelectChannel(int16_t& channel) override;
    void SelectGroup(int16_t& group) override;
    void PutByte(uint8_t value) override;

private:
    struct ModuleStatus {
        uint8_t any = 0;  // OR of the modules' status bytes
        uint8_t all = 0;  // AND of them
    };
    // One datagram to the unit; false when the socket did not take it
    // whole within the limit.
    bool SendDatagram(std::span<const uint8_t> datagram);
    // One datagram from the unit, delivered before `window` expires: its
    // length, 0 when none came in time, negative when the receive failed or
    // the datagram is not the unit's.
    int16_t ReceiveDatagram(std::span<uint8_t> buffer, const platform::Deadline& window);
    // Waits, until `window` expires, for the reply that matches the request
    // just sent.
    bool WaitReply(const platform::Deadline& window);
    // One reset of every module; the fault bits it found, 0 on success.
    uint32_t ResetAttempt();
    // Modules this board addresses (never more than it has ports for).
    int ModuleTotal() const;
    // One status request for every module.
    ModuleStatus QueryModuleStatus();
    // Routes to module `m`, or to none when m is not a module of this
    // board: the command is then not sent at all.
    void Route(int m);
    // A command that is dropped or that got no reply decodes zeros.
    void ClearReply();

    uint16_t selectedPort;
    int8_t channelsPerModule;
    int8_t groupsPerModule;
    std::array<uint16_t, ionet::MaxModules> modulePorts{};
    int16_t expectedReply = 0;
    uint16_t requestSequence = 0;
    ionet::IoNetRequest request;
    bool noModule = false;  // the command addressed no module of this board
    platform::SocketLayerUse socketLayer;  // declared before the socket: ended after it is closed
    std::unique_ptr<platform::DatagramSocket> udpSocket;
    platform::Ipv4Endpoint unitEndpoint;
};

}  // namespace pelmora
