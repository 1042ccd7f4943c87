// Cost of turning raw counts into engineering units: one conversion of
// every sensor type, and the conversion of a 32-channel read-all reply.
#include <benchmark/benchmark.h>

#include <array>

#include "src/board/BoardTypes.h"
#include "src/board/Board.h"
#include "src/board/Transport.h"
#include "src/convert/SensorTypeTable.h"
#include "src/platform/OsPlatform.h"

namespace {

using namespace pelmora;

void BM_ConvertToUnits_AllTypes(benchmark::State& state) {
    int16_t raw = 6000;
    for (auto _ : state) {
        for (int16_t type = 0; type < 44; ++type) {
            benchmark::DoNotOptimize(ConvertToUnits(type, raw));
        }
        raw = static_cast<int16_t>(raw + 37);
    }
    state.SetItemsProcessed(state.iterations() * 44);
}
BENCHMARK(BM_ConvertToUnits_AllTypes);

void BM_ConvertToUnits_Curve(benchmark::State& state) {
    const auto type = static_cast<int16_t>(state.range(0));
    int16_t raw = 6000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConvertToUnits(type, raw));
        raw = static_cast<int16_t>(raw + 37);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertToUnits_Curve)->Arg(2)->Arg(42)->Arg(43);

// A transport that copies a fixed read-all reply, so that what is measured
// on a 32-channel board is the command building and the decoding and
// conversion of the 64 reply bytes.
class ReplayTransport final : public Transport {
public:
    explicit ReplayTransport(BoardState& s) : state(s) {
        for (std::size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(0x10 + i * 7);
    }
    void Put(uint8_t) override {}
    void Receive(int16_t count) override {
        for (int16_t i = 0; i < count; ++i) state.StoreReplyByte(reply[next++ % reply.size()]);
    }
    void Send() override { state.RewindReply(); }
    uint8_t ReadStatus() override { return 0; }
    void Reset() override {}
    uint8_t ReadRegister(int16_t) override { return 0; }
    void WriteRegister(int16_t, uint8_t) override {}

private:
    BoardState& state;
    std::array<uint8_t, 64> reply{};
    std::size_t next = 0;
};

// A type 211 board over the replaying transport.
class ReplayBoard final : public Board {
public:
    ReplayBoard() : Board(*FindBoardType(211), 0x300, platform::SystemPlatform(), replay), replay(state) {
        for (int16_t ch = 0; ch < 32; ++ch) Record(ch).sensorType = static_cast<int16_t>(ch % 2 == 0 ? 2 : 28);
    }

private:
    ReplayTransport replay;  // made after the board it serves
};

void BM_GetAllSensors_32Channels(benchmark::State& state) {
    ReplayBoard board;
    std::array<double, 32> values{};
    for (auto _ : state) {
        board.GetAllSensors(values);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_GetAllSensors_32Channels);

}  // namespace
