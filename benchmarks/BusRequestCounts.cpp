// Driver round trips per operation on each local-bus kind.
//
// On real hardware every driver request is a system call, so the cost of a
// board operation is the number of requests it makes.  Each benchmark runs
// one exported operation on a simulated board behind the simulated driver,
// counts the requests per call, and fails unless the count is exactly the
// least the handshake needs:
//   port and alternate boards: one status read and one data transfer per
//     command byte and per reply byte;
//   PCI cards: per exchange one status read, the command bytes and one
//     handshake write; per reply one status read, the reply bytes and one
//     handshake read.
// The time per request is that of the in-process simulated driver.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/api/Library.h"
#include "src/board/BoardTypes.h"
#include "sim/driver/SimDriver.h"
#include "sim/firmware/BoardFirmware.h"
#include "sim/pci/SimPciCard.h"
#include "sim/platform/BenchPlatform.h"
#include "pelmora.h"

namespace pelmora::bench {
namespace {

// One command transmit followed by its reply (0 = no reply).
struct Exchange {
    int commandBytes;
    int replyBytes;
};

int64_t LeastRequests(BoardKind kind, const std::vector<Exchange>& exchanges) {
    int64_t n = 0;
    for (const Exchange& e : exchanges) {
        if (kind == BoardKind::Pci) {
            if (e.commandBytes > 0) n += 1 + e.commandBytes + 1;
            if (e.replyBytes > 0) n += 1 + e.replyBytes + 1;
        } else {
            n += 2 * e.commandBytes + 2 * e.replyBytes;
        }
    }
    return n;
}

// A board of one type on the simulated bench, attached to slot 0 and reset.
class Rig {
public:
    explicit Rig(int16_t type) : info(*FindBoardType(type)), firmware(type) {
        platform.UseDriver(&driver);
        LibraryLoad(platform);
        uint32_t address = 0x300;
        if (info.kind == BoardKind::Pci) {
            card = std::make_unique<sim::SimPciCard>(sim::PciLocation{1, 5, 0}, firmware,
                                                     sim::PciCardLayout{0xD000, 0xD100, 0xD200});
            driver.PlaceCard(*card);
            address = 1u << 16 | 5;
        } else {
            driver.PlacePortBoard(address, firmware);
        }
        attached = SetBoardAttr(0, type, address) == 1;
        ResetBoard(0);
        attached = attached && GetFaultFlags(0) == 0;
    }
    ~Rig() { LibraryUnload(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    const BoardTypeInfo& info;
    sim::SimDriver driver;
    sim::BenchPlatform platform;
    sim::BoardFirmware firmware;
    std::unique_ptr<sim::SimPciCard> card;
    bool attached = false;
};

struct Operation {
    const char* name;
    std::function<void()> run;
    // The exchanges the operation needs on a type; empty when the type does
    // not support it (then it is not benchmarked).
    std::function<std::vector<Exchange>(const BoardTypeInfo&)> shape;
};

bool HasGageCommands(const BoardTypeInfo& t) { return (*t.opcodes)[OpGetGageCal] != Unsupported; }

std::vector<Operation> Operations() {
    static std::array<double, 32> values{};
    return {
        {"GetAllSensors", [] { GetAllSensors(0, values.data()); },
         [](const BoardTypeInfo& t) { return std::vector<Exchange>(static_cast<std::size_t>(t.channelCount / 8), {1, 16}); }},
        {"GetSensorData", [] { benchmark::DoNotOptimize(GetSensorData(0, 1)); },
         [](const BoardTypeInfo&) { return std::vector<Exchange>{{1, 2}}; }},
        {"GetAmbientTemp", [] { benchmark::DoNotOptimize(GetAmbientTemp(0, 0)); },
         [](const BoardTypeInfo&) { return std::vector<Exchange>{{1, 2}}; }},
        {"GetFWVersion", [] { benchmark::DoNotOptimize(GetFWVersion(0)); },
         [](const BoardTypeInfo&) { return std::vector<Exchange>{{3, 2}}; }},
        {"SetSensorType", [] { SetSensorType(0, 1, 5); },
         [](const BoardTypeInfo&) { return std::vector<Exchange>{{2, 0}}; }},
        {"SetFilter", [] { SetFilter(0, 1, 3); }, [](const BoardTypeInfo&) { return std::vector<Exchange>{{2, 0}}; }},
        {"SetLoPwrStandby", [] { SetLoPwrStandby(0, 1); },
         [](const BoardTypeInfo&) { return std::vector<Exchange>{{1, 0}}; }},
        {"Calibrate", [] { benchmark::DoNotOptimize(Calibrate(0, 1, 3, 1.0)); },
         [](const BoardTypeInfo&) { return std::vector<Exchange>{{4, 2}}; }},
        {"GetGageCal",
         [] {
             double v = 0;
             int16_t w = 0;
             GetGageCal(0, 1, &v, &w);
         },
         [](const BoardTypeInfo& t) { return HasGageCommands(t) ? std::vector<Exchange>{{1, 6}} : std::vector<Exchange>{}; }},
        {"SetCoefficients", [] { SetCoefficients(0, 1, 1.0, 2.0, 3.0); },
         [](const BoardTypeInfo& t) {
             if (t.kind == BoardKind::Alt) return std::vector<Exchange>{{8, 0}};
             return HasGageCommands(t) ? std::vector<Exchange>{{13, 0}} : std::vector<Exchange>{};
         }},
        {"SetGageSpan", [] { SetGageSpan(0, 1, 100); },
         [](const BoardTypeInfo& t) {
             // The alternate set reads the channel, then sends the gain and the tare.
             if (t.kind == BoardKind::Alt) return std::vector<Exchange>{{1, 2}, {11, 0}};
             return HasGageCommands(t) ? std::vector<Exchange>{{3, 0}} : std::vector<Exchange>{};
         }},
    };
}

void RunOperation(benchmark::State& state, int16_t type, const Operation& op) {
    Rig rig(type);
    if (!rig.attached) {
        state.SkipWithError("the board did not attach on the bench");
        return;
    }
    const int64_t least = LeastRequests(rig.info.kind, op.shape(rig.info));
    const int64_t before = rig.driver.Counts().Requests();
    for (auto _ : state) op.run();
    const int64_t requests = rig.driver.Counts().Requests() - before;
    const auto calls = static_cast<int64_t>(state.iterations());
    if (requests != least * calls) {
        state.SkipWithError(("requests per call: " + std::to_string(static_cast<double>(requests) / static_cast<double>(calls)) +
                             ", least the handshake needs: " + std::to_string(least))
                                .c_str());
        return;
    }
    if (GetFaultFlags(0) != 0) state.SkipWithError("the operation set a fault");
    state.counters["requests"] = static_cast<double>(least);
    state.counters["per_request"] =
        benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const bool registered = [] {
    for (int16_t type : {int16_t{211}, int16_t{213}, int16_t{321}, int16_t{320}, int16_t{541}}) {
        const BoardTypeInfo& info = *FindBoardType(type);
        for (const Operation& op : Operations()) {
            if (op.shape(info).empty()) continue;
            const std::string name = std::string(op.name) + "/" + std::to_string(type);
            benchmark::RegisterBenchmark(name.c_str(), [type, op](benchmark::State& s) { RunOperation(s, type, op); });
        }
    }
    return true;
}();

}  // namespace
}  // namespace pelmora::bench
