#include "sim/bench/BuiltInBench.h"

#include "sim/bench/BenchBoardKinds.h"

namespace pelmora::sim {

namespace {

constexpr int16_t DemoFirmwareVersion = 0x0123;
constexpr uint32_t DemoUnitAddress = 0x7F000002;  // 127.0.0.2
constexpr uint32_t DemoPciBase = 0xE000;

BoardConfig PortBoard(int16_t type, uint32_t address) {
    BoardConfig b;
    b.type = type;
    b.address = address;
    b.firmware = DemoFirmware(type);
    return b;
}

}  // namespace

int16_t DemoPatternCount(int16_t type, int channel) {
    static constexpr int16_t LowChannels[] = {1234, -2000, 8000, 9000, 250, 30000, -32768, 32767};
    if (channel < 8) return LowChannels[channel];
    // Worked out in int and then narrowed: channel 8 of type 213 gives 2130 + 7976 - 16000 =
    // -5894, and channel 31 of type 211 gives 17017, both within int16_t.
    return static_cast<int16_t>(type * 10 + channel * 997 - 16000);
}

FirmwareConfig DemoFirmware(int16_t type) {
    FirmwareConfig fw;
    fw.firmwareVersion = DemoFirmwareVersion;
    const int channels = ChannelsOfType(type);
    // One degree more in each group whose temperature can be read.
    for (int g = 0; g < AmbientGroupsOfType(type); ++g) fw.ambient.push_back(21.5 + g);
    for (int ch = 0; ch < channels; ++ch) {
        SignalConfig s;
        s.raw = DemoPatternCount(type, ch);
        fw.channels[ch] = s;
    }
    return fw;
}

BenchConfig BuiltInBench() {
    BenchConfig bench;
    bench.name = "built-in bench";
    bench.boards.push_back(PortBoard(213, 0x300));
    bench.boards.push_back(PortBoard(211, 0x320));
    BoardConfig card;
    card.type = 321;
    card.bus = 1;
    card.slot = 3;
    // Set by hand, since this bench skips the parser's range planning.
    card.ioBase = DemoPciBase;
    card.firmware = DemoFirmware(321);
    bench.boards.push_back(card);
    bench.boards.push_back(PortBoard(541, 0x340));
    UnitConfig unit;
    unit.type = 431;
    unit.address = DemoUnitAddress;
    unit.firmware = DemoFirmware(431);
    bench.units.push_back(unit);
    return bench;
}

}  // namespace pelmora::sim
