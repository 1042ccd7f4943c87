// The IoNet board as the factory builds it: datagrams over the board's own
// UDP socket, time from the clock that was active at construction.
#pragma once

#include "net/IoNetBoard.h"
#include "platform/Clock.h"

namespace pelmora {

class UdpIoNetBoard final : public IoNetBoard {
public:
    UdpIoNetBoard(const BoardTypeInfo& type, uint32_t unitAddress, uint32_t localAddress = 0);

    bool SendDatagram(std::span<const uint8_t> datagram, uint32_t limitUs) override;
    int16_t ReceiveDatagram(std::span<uint8_t> buffer, uint32_t limitUs) override;
    void SleepMs(uint32_t ms) override { clock.SleepMs(ms); }
    double Now() override { return static_cast<double>(clock.NowMs()) * 0.001; }

private:
    platform::Clock& clock;
};

}  // namespace pelmora
