// Different board indexes may be driven from different threads at once:
// every kind of board, each on a thread of its own, attached, reset,
// configured and read at the same time, against the simulated bench (the
// local-bus boards behind one simulated driver, the network boards over
// real UDP to units of their own), while other threads convert and probe.
// Run under ThreadSanitizer in the test command.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/board/BoardTypes.h"
#include "tests/bus/BusBench.h"
#include "src/convert/SensorTypeTable.h"
#include "sim/ionet/SimulatedIoNetUnit.h"
#include "pelmora.h"

namespace pelmora::test {
namespace {

constexpr int Rounds = 40;

// One board of the bench, the simulated processors behind its channels and
// what its thread found wrong.
struct Rig {
    int16_t type = 0;
    uint32_t address = 0;
    std::vector<sim::BoardFirmware*> modules;  // channels 8m.. on module m
    std::array<int16_t, 32> sensorTypes{};      // as the thread set them
    std::string failure;
};

class BoardsOnThreads : public BusBench {
protected:
    void SetUp() override {
        BusBench::SetUp();
        UseRealClock();  // the units answer in real time
    }

    Rig Place(const BoardTypeInfo& info, int index) {
        Rig rig;
        rig.type = info.typeCode;
        switch (info.kind) {
            case BoardKind::Port:
            case BoardKind::Alt:
                rig.address = 0x200 + 0x10 * static_cast<uint32_t>(index);
                rig.modules.push_back(&AddPortBoard(info.typeCode, rig.address));
                break;
            case BoardKind::Pci: {
                const auto slot = static_cast<uint32_t>(index);
                rig.modules.push_back(
                    &AddPciCard(info.typeCode, bus::PciPlace{2, slot, 0}, 0xC000 + slot * 0x400).firmware);
                rig.address = 2u << 16 | slot;
                break;
            }
            case BoardKind::IoNet: {
                auto& unit = *units.emplace_back(std::make_unique<sim::SimulatedIoNetUnit>(info.typeCode));
                EXPECT_TRUE(unit.Running());
                for (int m = 0; m < unit.ModuleCount(); ++m) rig.modules.push_back(&unit.Module(m));
                rig.address = unit.Address();
                break;
            }
        }
        return rig;
    }

    std::vector<std::unique_ptr<sim::SimulatedIoNetUnit>> units;
};

// Everything one thread does with its own board; the first thing that is
// not as the bench holds it is kept as the failure.
void Drive(int32_t slot, Rig& rig) {
    const BoardTypeInfo& info = *FindBoardType(rig.type);
    auto fail = [&](const std::string& what) {
        if (rig.failure.empty()) rig.failure = what;
    };
    if (SetBoardAttr(static_cast<uint32_t>(slot), rig.type, rig.address) != 1) return fail("attach");
    ResetBoard(slot);
    if (GetFaultFlags(slot) != 0) return fail("reset");
    rig.sensorTypes.fill(2);  // every channel's type after a reset
    const int channels = info.channelCount;
    std::array<double, 32> values{};
    for (int round = 0; round < Rounds; ++round) {
        // A count that differs per board, channel and round.
        for (int ch = 0; ch < channels; ++ch) {
            rig.modules[static_cast<std::size_t>(ch / 8 % static_cast<int>(rig.modules.size()))]->Update(
                [&](sim::BoardSettings& s) {
                    const int at = rig.modules.size() > 1 ? ch % 8 : ch;
                    s.RawCount(at) = static_cast<int16_t>(rig.type + 100 * ch + round);
                });
        }
        const int ch = round % channels;
        const int16_t type = round % 2 == 0 ? int16_t{8} : int16_t{2};  // a type every kind supports
        SetSensorType(slot, ch, type);
        rig.sensorTypes[static_cast<std::size_t>(ch)] = type;
        GetAllSensors(slot, values.data());
        for (int c = 0; c < channels; ++c) {
            const int16_t t = rig.sensorTypes[static_cast<std::size_t>(c)];
            const double expected = ConvertToUnits(t, static_cast<int16_t>(rig.type + 100 * c + round));
            if (values[static_cast<std::size_t>(c)] != expected) return fail("GetAllSensors channel " + std::to_string(c));
        }
        if (GetSensorData(slot, ch) != ConvertToUnits(type, static_cast<int16_t>(rig.type + 100 * ch + round))) {
            return fail("GetSensorData");
        }
        GetFWVersion(slot);
        SetFilter(slot, ch, round & 0xFF);
        if (GetFaultFlags(slot) != 0) return fail("faults in round " + std::to_string(round));
    }
}

TEST_F(BoardsOnThreads, EveryKindAtOnceEachOnItsOwnThread) {
    std::vector<Rig> rigs;
    int index = 0;
    for (const BoardTypeInfo& info : AllBoardTypes()) rigs.push_back(Place(info, index++));
    ASSERT_EQ(rigs.size(), 15u);

    std::atomic<bool> stop{false};
    std::atomic<int> conversions{0};
    std::atomic<int> probes{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < rigs.size(); ++i) {
        threads.emplace_back([&, i] { Drive(static_cast<int32_t>(i), rigs[i]); });
    }
    // Alongside: conversions, which touch no board, and probes of a host
    // that does not answer here (no raw socket as a plain user, or a
    // documentation address nobody routes).
    std::thread converter([&] {
        while (!stop) {
            if (DiagFunc0(99, 42, 8000) != ConvertToUnits(42, 8000)) break;
            ++conversions;
        }
    });
    std::thread prober([&] {
        while (!stop) {
            SetBoardAttr(PELMORA_PROBE_INDEX, 4, 0xC0000201);
            ++probes;
        }
    });
    for (std::thread& t : threads) t.join();
    stop = true;
    converter.join();
    prober.join();

    for (const Rig& rig : rigs) EXPECT_EQ(rig.failure, "") << rig.type;
    EXPECT_GT(conversions.load(), 0);
    EXPECT_GT(probes.load(), 0);
    EXPECT_THAT(driver.Errors(), ::testing::IsEmpty());
}

// Attaching and detaching on some slots while other slots are read.
TEST_F(BoardsOnThreads, AttachingOnOneSlotWhileOthersAreRead) {
    sim::BoardFirmware& steady = AddPortBoard(213, 0x300);
    steady.Update([&](sim::BoardSettings& s) { s.RawCount(5) = 1234; });
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    AddPortBoard(210, 0x310);
    AddPciCard(321, bus::PciPlace{1, 4, 0}, 0xD000);

    std::atomic<bool> stop{false};
    std::string readerFailure;
    std::thread reader([&] {
        while (!stop) {
            if (GetSensorData(0, 5) != ConvertToUnits(2, 1234) || GetFaultFlags(0) != 0) {
                readerFailure = "slot 0 read wrong";
                return;
            }
        }
    });
    std::string attacherFailure;
    std::thread attacher([&] {
        for (int i = 0; i < 200; ++i) {
            const bool port = i % 2 == 0;
            if (SetBoardAttr(3, port ? 210 : 321, port ? 0x310 : 0) != 1) attacherFailure = "attach " + std::to_string(i);
            if (SetBoardAttr(3, 0, 0) != 0) attacherFailure = "detach " + std::to_string(i);
        }
    });
    attacher.join();
    stop = true;
    reader.join();
    EXPECT_EQ(readerFailure, "");
    EXPECT_EQ(attacherFailure, "");
    EXPECT_EQ(driver.Registrations(), 1u) << "only slot 0's board is still registered";
}

}  // namespace
}  // namespace pelmora::test
