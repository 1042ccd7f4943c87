// C++ with pelmora.hpp: attach a board for the scope of a pelmora::Board,
// set sensor types (one of them linearised), read one channel, all of them
// and the ambient temperature, and convert a count offline.  Faults come
// as a status here; pass pelmora::OnFault::Throw to get pelmora::Error.
#include <cstdio>
#include <cstdlib>

#include "pelmora.hpp"

int main(int argc, char** argv) {
    // Offline conversion needs no board: sensor type 42 at count 8000.
    std::printf("type 42, count 8000 -> %.6f\n", pelmora::Convert(42, 8000));
    if (argc != 3) return 0;

    const int32_t type = std::atoi(argv[1]);
    const uint32_t address = (type == 430 || type == 431) ? InetAtoN(argv[2])
                                                          : static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    pelmora::Board board(1, type, address);  // detached again at the end of main
    if (!board.Attached()) {
        std::printf("attach failed, fault flags 0x%02X\n", board.Faults().Word());
        return 1;
    }
    board.Reset();
    board.SetSensorType(0, 26);  // 1.0 unit per count
    board.SetSensorType(1, 42);  // linearised curve A
    std::printf("channel 0: %.3f\n", board.Read(0).value);
    std::printf("channel 1: %.3f\n", board.Read(1).value);
    const auto all = board.ReadAll();
    std::printf("all %zu channels, channel %zu: %.3f\n", all.value.Count(), all.value.Count() - 1,
                all.value[all.value.Count() - 1]);
    const auto ambient = board.Ambient(0);
    std::printf("ambient, group 0: %.1f\n", ambient.value);
    if (!ambient) {
        std::printf("fault flags 0x%02X%s\n", ambient.faults.Word(),
                    ambient.faults.Has(pelmora::Fault::Net) ? " (the unit did not answer)" : "");
        return 1;
    }
    return 0;
}
