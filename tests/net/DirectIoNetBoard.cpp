/*
 * Joins a library board to an in-process unit. The constructor puts the clock and socket hooks on
 * the platform before the factory builds the board, whose datagrams then arrive in Send. There
 * each one is recorded and run by the unit, and the reply waits in the socket's queue until the
 * board receives it. Hex and HexText convert between bytes and text.
 */
#include "tests/net/DirectIoNetBoard.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/board/BoardTypes.h"

namespace pelmora::test {

DirectIoNetBoard::DirectIoNetBoard(int16_t typeCode, sim::UnitBus* bus, uint16_t unitVersion) {
    platform.UseClock(&clock);
    socket.local = {0x7F000001, 50000};
    // The hooks capture this, so the rig has to stay at one address.
    socket.onSend = [this](std::span<const uint8_t> datagram) { return Send(datagram); };
    platform.socketMaker = [this](platform::SocketKind) { return socket.Open(); };
    if (bus != nullptr) unit = std::make_unique<sim::UnitProcessor>(*bus, unitVersion);
    owner = MakeBoard(platform, *FindBoardType(typeCode), UnitAddress);
    board = owner.get();
}

DirectIoNetBoard::~DirectIoNetBoard() = default;

int32_t DirectIoNetBoard::Send(std::span<const uint8_t> datagram) {
    ++sendAttempts;
    // A failed send counts as an attempt but is neither recorded nor run.
    if (failSends) return -1;
    sent.push_back({{datagram.begin(), datagram.end()}, clock.Peek()});
    if (unit) {
        if (std::optional<Datagram> reply = unit->Run(datagram)) {
            replies.push_back(*reply);
            if (deliver) {
                deliver(std::move(*reply), socket.incoming);
            } else {
                socket.incoming.push_back(std::move(*reply));
            }
        }
    }
    return static_cast<int32_t>(datagram.size());
}

Datagram Hex(const char* text) {
    Datagram out;
    const char* p = text;
    while (*p != '\0') {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 16);
        // Nothing was converted, as at trailing blanks; without this stop the loop would not end.
        if (end == p) break;
        out.push_back(static_cast<uint8_t>(v));
        p = end;
    }
    return out;
}

std::string HexText(std::span<const uint8_t> bytes) {
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(b));
        if (!out.empty()) out += ' ';
        out += two;
    }
    return out;
}

}  // namespace pelmora::test
