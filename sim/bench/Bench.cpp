/*
 * Builds the boards and units from the description, then places each board with the driver, as a
 * card or as a port board. When the driver asks about a registration, the filter passes the
 * question to the board that owns the range. Datagrams are routed by address to the first matching
 * unit.
 */
#include "sim/bench/Bench.h"

namespace pelmora::sim {

Bench::Bench(const BenchConfig& benchConfig, TimeSource now) : config(benchConfig), clock(std::move(now)) {
    for (const BoardConfig& b : config.boards) {
        // Boards live behind unique_ptr, so the references handed to the driver stay valid while
        // the vector grows.
        BenchBoard& board = *boards.emplace_back(std::make_unique<BenchBoard>(b, clock));
        if (board.Card() != nullptr) {
            driver.PlaceCard(*board.Card());
        } else {
            driver.PlacePortBoard(b.address, board.Firmware());
        }
    }
    for (const UnitConfig& u : config.units) units.push_back(std::make_unique<BenchUnit>(u, clock));
    driver.SetInstalled(config.driver.installed);
    driver.RefuseTransfers(config.driver.refuseTransfers);
    driver.RefuseRegistrations(config.driver.refuseRegistrations);
    driver.SetRegistrationFilter([this](const RegisteredRange& range) { return RefusesRegistration(range); });
}

Bench::Bench(const BenchConfig& benchConfig, platform::Platform& platform)
    : Bench(benchConfig, [&platform] { return platform.NowMs(); }) {}

// The filter captures this, so it is dropped before the members it reads are destroyed.
Bench::~Bench() { driver.SetRegistrationFilter({}); }

bool Bench::RefusesRegistration(const RegisteredRange& range) {
    for (const auto& board : boards) {
        // The first owner decides; a range no board owns is not refused here.
        if (board->Owns(range.base)) return board->RefusesRegistration();
    }
    return false;
}

BenchUnit* Bench::FindUnit(uint32_t address) {
    for (const auto& unit : units) {
        if (unit->Address() == address) return unit.get();
    }
    return nullptr;
}

UnitAction Bench::OnDatagram(uint32_t address) {
    BenchUnit* unit = FindUnit(address);
    if (unit == nullptr) return UnitAction{UnitAction::Reply::Silent, 0, false};
    return unit->OnDatagram();
}

UnitAnswer Bench::Serve(uint32_t address, std::span<const uint8_t> request) {
    BenchUnit* unit = FindUnit(address);
    if (unit == nullptr) return UnitAnswer{};
    return unit->Serve(request);
}

}  // namespace pelmora::sim
