// The simulated IoNet unit's processor: how it parses and runs request
// chains, and what it answers.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "tests/net/DirectIoNetBoard.h"
#include "sim/ionet/ModuleBus.h"
#include "sim/ionet/RequestChain.h"
#include "sim/ionet/UnitProcessor.h"

namespace pelmora::test {
namespace {

using sim::UnitProcessor;

// Ports that read back what was last written to them, counting reads.
class RegisterBus final : public sim::UnitBus {
public:
    uint8_t Read(uint16_t port) override {
        ++reads[port];
        return values[port];
    }
    void Write(uint16_t port, uint8_t value) override { values[port] = value; }
    std::map<uint16_t, uint8_t> values;
    std::map<uint16_t, int> reads;
};

std::optional<Datagram> RunHex(UnitProcessor& unit, const char* hex) { return unit.Run(Hex(hex)); }

TEST(SimulatedUnit, RunsEverySubCommandInOrder) {
    RegisterBus bus;
    UnitProcessor unit(bus, 0x0A0B);
    const auto reply = RunHex(unit,
                           "07 00 0A 30 75 "
                           "04 00 03 5A "  // WritePort 0x300 = 5A
                           "02 00 03 "     // ReadPort 0x300
                           "07 "           // UnitVersion
                           "09 "           // ResetCheck
                           "01 10 27 00 "  // SetTimeout 10000
                           "06 00 03 40"); // WaitPort 0x300 mask 0x40 (5A has it)
    ASSERT_TRUE(reply);
    EXPECT_EQ(HexText(*reply), "07 00 5A 0B 0A 00");
}

TEST(SimulatedUnit, RepeatsRunTheirChainCountTimes) {
    struct Case { const char* chain; int reads; };
    const Case cases[] = {
        {"03 05 00 02 00 03 05", 5},                    // 5 times
        {"03 01 00 02 00 03 05", 1},                    // once
        {"03 00 00 02 00 03 05", 0},                    // zero times: skipped
        {"03 03 00 03 04 00 02 00 03 05 05", 12},       // nested: 3 x 4
        {"03 02 00 03 00 00 02 00 03 05 02 00 03 05", 2},  // an empty inner repeat
    };
    for (const Case& c : cases) {
        RegisterBus bus;
        UnitProcessor unit(bus, 1);
        const std::string request = std::string("01 00 0A 30 75 ") + c.chain;
        const auto reply = unit.Run(Hex(request.c_str()));
        ASSERT_TRUE(reply) << c.chain;
        EXPECT_EQ(static_cast<int>(reply->size()) - 2, c.reads) << c.chain;
        EXPECT_EQ(bus.reads[0x300], c.reads) << c.chain;
    }
}

TEST(SimulatedUnit, MalformedRequestsGetNoAnswer) {
    const char* cases[] = {
        "",                           // no sequence number
        "01",                         // half a sequence number
        "01 00",                      // no preamble
        "01 00 02 00 03",             // does not open with the preamble
        "01 00 0A 30",                // preamble cut short
        "01 00 0A 30 75 04 00 03",    // WritePort cut short
        "01 00 0A 30 75 08",          // unknown sub-command
        "01 00 0A 30 75 03 02 00",    // RepeatBegin without its end
        "01 00 0A 30 75 05",          // RepeatEnd without its begin
        "01 00 0A 30 75 0A 30 75",    // a second preamble
    };
    for (const char* c : cases) {
        RegisterBus bus;
        UnitProcessor unit(bus, 1);
        EXPECT_FALSE(RunHex(unit, c)) << '"' << c << '"';
        EXPECT_FALSE(sim::ParseRequest(Hex(c))) << '"' << c << '"';
    }
}

TEST(SimulatedUnit, AWaitThatNeverComesTrueAbandonsTheRequest) {
    RegisterBus bus;  // port 0x2B1 reads 0: never ready
    UnitProcessor unit(bus, 1);
    ASSERT_TRUE(RunHex(unit, "01 00 0A 30 75 01 E8 03 00"));  // 1000 ticks: 10 ms
    EXPECT_EQ(unit.TimeoutTicks(), 1000u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunHex(unit, "02 00 0A 30 75 06 B1 02 80 02 B0 02"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(10));
    EXPECT_LT(took, std::chrono::milliseconds(500));
    EXPECT_EQ(bus.reads[0x2B0], 0) << "nothing after the failed wait ran";
}

TEST(SimulatedUnit, ResetCheckReportsARestartOnce) {
    RegisterBus bus;
    UnitProcessor unit(bus, 1);
    EXPECT_EQ(HexText(*RunHex(unit, "01 00 0A 30 75 09")), "01 00 00");
    RunHex(unit, "02 00 0A 30 75 01 05 00 00");
    unit.Restart();
    EXPECT_EQ(unit.TimeoutTicks(), UnitProcessor::DefaultTimeoutTicks);
    EXPECT_EQ(HexText(*RunHex(unit, "03 00 0A 30 75 09 09")), "03 00 01 00");
    EXPECT_EQ(HexText(*RunHex(unit, "04 00 0A 30 75 09")), "04 00 00");
}

TEST(SimulatedUnit, AReplyLongerThanADatagramIsNotSent) {
    RegisterBus bus;
    UnitProcessor unit(bus, 1);
    EXPECT_TRUE(RunHex(unit, "01 00 0A 30 75 03 DA 05 02 00 03 05"));   // 1498 bytes: fits
    EXPECT_FALSE(RunHex(unit, "01 00 0A 30 75 03 DB 05 02 00 03 05"));  // 1499 bytes
}

TEST(SimulatedUnit, ModulesSitAtTheirPortsAndAnEmptyBusReadsFF) {
    sim::ModuleBus bus(431);
    EXPECT_EQ(bus.ModuleCount(), 2);
    EXPECT_EQ(bus.Read(0x2B1) & 0x80, 0x80);
    EXPECT_EQ(bus.Read(0x2B5) & 0x80, 0x80);
    EXPECT_EQ(bus.Read(0x2B9), 0xFF);
    EXPECT_EQ(bus.Read(0x2B2), 0xFF);
    bus.Write(0x2B5, 0);  // reset module 1 only
    EXPECT_EQ(bus.Read(0x2B5) & 0x10, 0x10);
    EXPECT_EQ(bus.Read(0x2B1) & 0x10, 0);
    EXPECT_EQ(bus.Module(1).Counters().resets, 1);
    EXPECT_EQ(bus.Module(0).Counters().resets, 0);
    EXPECT_EQ(sim::ModuleBus(430).ModuleCount(), 1);
}

}  // namespace
}  // namespace pelmora::test
