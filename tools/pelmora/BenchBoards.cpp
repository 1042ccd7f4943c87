/*
 * Lists what a program can attach from a simulated bench, boards first and then network units, so
 * an entry's index can serve as its slot. Each entry combines the attach address and a description
 * with pointers to the firmware settings and firmware objects inside the bench. Nothing there is
 * copied, so the list is usable only while the bench lives.
 */
#include "tools/pelmora/BenchBoards.h"

namespace pelmora::tool {

std::vector<AttachableBoard> AttachableBoards(SimulatedBench& simulated) {
    sim::Bench& bench = simulated.Bench();
    std::vector<AttachableBoard> out;
    for (std::size_t i = 0; i < bench.BoardCount(); ++i) {
        sim::BenchBoard& board = bench.Board(i);
        const sim::BoardConfig& config = board.Config();
        AttachableBoard entry{config.type, board.AttachAddress(), "", &config.firmware, {&board.Firmware()}, ""};
        switch (board.Kind()) {
            case sim::BenchKind::Port:
                entry.what = board.Firmware().ChannelCount() == 32 ? "32-channel port board" : "port board";
                break;
            case sim::BenchKind::Alternate: entry.what = "alternate-command-set board"; break;
            case sim::BenchKind::Pci: {
                // The only card of its type is found by scanning, as an
                // application would; of several, each is taken at its place.
                int sameType = 0;
                // The count includes the card itself, so 1 means it has no twin. With two cards of
                // one type both get 2 and keep their own addresses, because a scan could not tell
                // them apart.
                for (const sim::BoardConfig& other : bench.Config().boards) sameType += other.type == config.type ? 1 : 0;
                entry.what = sameType == 1 ? "PCI card, found by scanning" : "PCI card at its bus and slot";
                if (sameType == 1) entry.address = 0;
                break;
            }
            case sim::BenchKind::Unit: break;
        }
        out.push_back(std::move(entry));
    }
    for (std::size_t i = 0; i < bench.UnitCount(); ++i) {
        sim::BenchUnit& unit = bench.Unit(i);
        // Served units are matched to the bench's units by index, so both lists must keep the same
        // order.
        const SimulatedBench::ServedUnit& served = simulated.Units()[i];
        // A unit that is not served keeps the address its bench gives it.
        const uint32_t address = served.problem.empty() ? served.address : unit.Address();
        AttachableBoard entry{unit.Config().type, address,
                       unit.ModuleCount() == 2 ? "network unit with two modules" : "network unit with one module",
                       &unit.Config().firmware, {}, served.problem};
        // Modules are added in ascending order because callers find a channel's module by its
        // position here.
        for (int m = 0; m < unit.ModuleCount(); ++m) entry.modules.push_back(&unit.Module(m));
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace pelmora::tool
