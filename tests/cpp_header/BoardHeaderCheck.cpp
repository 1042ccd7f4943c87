// pelmora.hpp against the simulated library's built-in bench (a port board
// 213 at 0x300, a network unit 431 at 127.0.0.2): attach and detach with
// the Board's lifetime, moves, reads into a span and into Readings, the
// fault word as flags, and faults as a status or, where exceptions are
// enabled, as pelmora::Error.  Built with every compiler and with
// -fno-exceptions by cpp_header.sh; exits 1 after the first failed check.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "pelmora.hpp"

namespace {

int failures = 0;

void Check(bool ok, const char* what, int line) {
    if (!ok) {
        std::printf("FAIL (line %d): %s\n", line, what);
        ++failures;
    }
}
#define CHECK(condition) Check((condition), #condition, __LINE__)

constexpr std::uint32_t Port213 = 0x300;
constexpr std::uint32_t Unit431 = 0x7F000002;   // 127.0.0.2
constexpr std::uint32_t NoUnit = 0x7F000063;    // 127.0.0.99: nobody answers

void AttachReadDetach() {
    {
        pelmora::Board board(0, 213, Port213);
        CHECK(board.Attached());
        CHECK(board.Channels() == 16);
        CHECK(board.Address() == 0x300);
        CHECK(board.Reset().Ok());
        CHECK(board.SetSensorType(0, 26).Ok());  // one unit per count

        const auto one = board.Read(0);
        CHECK(one.Ok());
        CHECK(one.value == 1234.0);
        CHECK(board.Raw(1).value == -2000);
        CHECK(board.Ambient(0).value == 21.5);
        CHECK(board.Ambient(1).value == 22.5);
        CHECK(board.FirmwareVersion().value == 0x0123);

        const auto all = board.ReadAll();
        CHECK(all.Ok());
        CHECK(all.value.Count() == 16);
        CHECK(all.value[0] == 1234.0);
        CHECK(all.value[1] == -1.0);  // -2000 counts of type 2: 0.0005 per count

        std::array<double, 16> span{};
        const auto written = board.ReadAll(span);
        CHECK(written.Ok() && written.value == 16);
        CHECK(span[0] == 1234.0 && span[15] == all.value[15]);
        std::array<double, 8> tooShort{};
        tooShort.fill(-7.0);
        const auto refused = board.ReadAll(tooShort);
        CHECK(refused.value == 0 && tooShort[0] == -7.0);
        CHECK(pelmora::FaultSet(GetFaultFlags(0)).None());
    }
    // The destructor put the placeholder back.
    CHECK(GetFaultFlags(0) == 0x58);
}

void MovesKeepOneOwner() {
    std::vector<pelmora::Board> boards;
    {
        pelmora::Board board(2, 431, Unit431);
        CHECK(board.Attached());
        boards.push_back(std::move(board));
        CHECK(board.Slot() == -1 && !board.Attached());
    }
    // The moved-from Board detached nothing.
    CHECK(GetFaultFlags(2) == 0);
    pelmora::Board& unit = boards.front();
    CHECK(unit.Channels() == 16);
    CHECK(unit.Reset().Ok());
    CHECK(unit.SetNetworkTimeout(std::chrono::milliseconds(100)).Ok());
    CHECK(unit.ReadAll().value.Count() == 16);
    pelmora::Board other(3, 213, Port213);
    other = std::move(unit);
    CHECK(GetFaultFlags(3) == 0x58);  // the board other held was detached
    CHECK(other.Slot() == 2 && other.ProductId().value == 431);
    boards.clear();
    CHECK(GetFaultFlags(2) == 0);     // other still holds slot 2
}

void FaultsAsStatus() {
    pelmora::Board unlisted(4, 5, 0);
    CHECK(!unlisted.Attached());
    CHECK(unlisted.Faults() == (pelmora::Fault::Open | pelmora::Fault::Attach | pelmora::Fault::NoBoard));
    CHECK(unlisted.Faults().Word() == 0x58);
    CHECK(!unlisted.Read(0));
    CHECK(unlisted.Channels() == 0 && unlisted.ReadAll().value.Count() == 0);

    pelmora::Board silent(5, 430, NoUnit);
    CHECK(silent.Attached());
    const auto reading = silent.Read(0);
    CHECK(!reading.Ok());
    CHECK(reading.faults.Has(pelmora::Fault::Net));
    CHECK(!reading.faults.Has(pelmora::Fault::Attach));
    CHECK(reading.value == 0.0);

    pelmora::Board outside(16, 213, Port213);
    CHECK(!outside.Attached() && outside.Faults() == pelmora::Placeholder);
}

#if PELMORA_HPP_EXCEPTIONS
void FaultsAsExceptions() {
    bool thrown = false;
    try {
        pelmora::Board unlisted(6, 5, 0, pelmora::OnFault::Throw);
    } catch (const pelmora::Error& e) {
        thrown = e.Faults().Word() == 0x58 && e.Slot() == 6;
    }
    CHECK(thrown);
    CHECK(GetFaultFlags(6) == 0x58);

    pelmora::Board silent(7, 430, NoUnit, pelmora::OnFault::Throw);
    thrown = false;
    try {
        silent.Read(0);
    } catch (const pelmora::Error& e) {
        thrown = e.Faults().Has(pelmora::Fault::Net);
    }
    CHECK(thrown);

    pelmora::Board board(8, 213, Port213, pelmora::OnFault::Throw);
    CHECK(board.Reset().Ok());
    std::array<double, 4> tooShort{};
    thrown = false;
    try {
        board.ReadAll(tooShort);
    } catch (const std::length_error&) {
        thrown = true;
    }
    CHECK(thrown);
}
#endif

}  // namespace

int main() {
    CHECK(pelmora::Convert(42, 6328) == -50.0);
    AttachReadDetach();
    MovesKeepOneOwner();
    FaultsAsStatus();
#if PELMORA_HPP_EXCEPTIONS
    FaultsAsExceptions();
    std::printf("with exceptions: ");
#else
    std::printf("without exceptions: ");
#endif
    std::printf("%s\n", failures == 0 ? "all checks passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
