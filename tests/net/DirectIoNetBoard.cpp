#include "DirectIoNetBoard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/BoardTypes.h"

namespace pelmora::test {

namespace {
const BoardTypeInfo& TypeOf(int16_t code) { return *FindBoardType(code); }
}  // namespace

DirectIoNetBoard::DirectIoNetBoard(int16_t typeCode, sim::UnitBus* bus, uint16_t unitVersion)
    : IoNetBoard(TypeOf(typeCode), 0x7F000002u, 0) {
    if (bus != nullptr) unit = std::make_unique<sim::UnitProcessor>(*bus, unitVersion);
}

bool DirectIoNetBoard::SendDatagram(std::span<const uint8_t> datagram, uint32_t) {
    if (failSends) return false;
    sent.push_back({{datagram.begin(), datagram.end()}, clock.Peek()});
    if (!unit) return true;
    std::optional<Datagram> reply = unit->Run(datagram);
    if (!reply) return true;
    if (deliver) {
        deliver(std::move(*reply), incoming);
    } else {
        incoming.push_back(std::move(*reply));
    }
    return true;
}

int16_t DirectIoNetBoard::ReceiveDatagram(std::span<uint8_t> buffer, uint32_t limitUs) {
    ++receives;
    if (incoming.empty()) {
        clock.Advance(static_cast<int64_t>(limitUs / 1000));  // the wait ran out
        return 0;
    }
    Datagram d = std::move(incoming.front());
    incoming.pop_front();
    if (d.size() > buffer.size()) return -1;
    std::copy(d.begin(), d.end(), buffer.begin());
    return static_cast<int16_t>(d.size());
}

Datagram Hex(const char* text) {
    Datagram out;
    const char* p = text;
    while (*p != '\0') {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 16);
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
