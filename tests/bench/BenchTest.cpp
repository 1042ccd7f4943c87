// The runtime bench: the built-in bench is the demo's, the docs' example
// builds and every kind of board on it reads through the library, an empty
// place behaves as an empty bus, and a bench unit served on loopback reads
// over real UDP with its datagram faults.
#include <array>
#include <utility>
#include <vector>

#include "tests/bench/BenchFixture.h"
#include "sim/bench/BenchBoardKinds.h"
#include "sim/bench/BenchUnitServer.h"
#include "sim/bench/BuiltInBench.h"
#include "sim/ionet/LoopbackBinding.h"

namespace pelmora::test {
namespace {

constexpr uint32_t ReplyFault = 0x01;
constexpr uint32_t ResetFault = 0x04;
constexpr uint32_t OpenFault = 0x08;
constexpr uint32_t AttachFault = 0x10;

// The counts `pelmora demo` prints for its type 213 board (README).
constexpr int16_t Demo213[16] = {1234, -2000, 8000, 9000, 250, 30000, -32768, 32767,
                                 -5894, -4897, -3900, -2903, -1906, -909, 88, 1085};

TEST(BuiltInBench, IsTheDemosBench) {
    const sim::BenchConfig config = sim::BuiltInBench();
    EXPECT_TRUE(config.driver.installed);
    ASSERT_EQ(config.boards.size(), 4u);
    struct Where {
        int16_t type;
        uint32_t address, bus, slot;
    };
    const Where places[] = {{213, 0x300, 0, 0}, {211, 0x320, 0, 0}, {321, 0, 1, 3}, {541, 0x340, 0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const sim::BoardConfig& b = config.boards[i];
        EXPECT_EQ(b.type, places[i].type);
        EXPECT_EQ(b.address, places[i].address);
        EXPECT_EQ(b.bus, places[i].bus);
        EXPECT_EQ(b.slot, places[i].slot);
        EXPECT_EQ(b.firmware.firmwareVersion, 0x0123);
        EXPECT_EQ(b.firmware.Ambient(0), 21.5);
        EXPECT_EQ(b.firmware.faults.size(), 0u);
    }
    for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(config.boards[0].firmware.Signal(ch).raw, Demo213[ch]) << ch;
    // 211: 32 channels, four groups; the ramp goes on past channel 15.  Only
    // groups 0 and 1 have a temperature: the read of group 2 or 3 would be
    // the board's standby command.
    EXPECT_EQ(config.boards[1].firmware.Signal(31).raw, 211 * 10 + 31 * 997 - 16000);
    EXPECT_EQ(config.boards[1].firmware.ambient, (std::vector<double>{21.5, 22.5}));
    ASSERT_EQ(config.units.size(), 1u);
    EXPECT_EQ(config.units[0].type, 431);
    EXPECT_EQ(config.units[0].address, 0x7F000002u);
    EXPECT_EQ(config.units[0].firmware.Signal(15).raw, 431 * 10 + 15 * 997 - 16000);
    EXPECT_EQ(config.units[0].firmware.Ambient(1), 22.5);
}

TEST(BenchAmbient, GroupsWhoseTemperatureCanBeReadByType) {
    // On type 211 (ambient 0x60) groups 2 and 3 would send 0x62 and 0x63,
    // its standby commands.
    const std::pair<int16_t, int> groups[] = {{210, 1}, {211, 2}, {213, 2}, {321, 2}, {430, 1}, {431, 2}, {541, 2}};
    for (const auto& [type, readable] : groups) EXPECT_EQ(sim::AmbientGroupsOfType(type), readable) << type;
}

TEST(BenchAmbient, A211BenchGivesTwoTemperaturesNotFour) {
    const sim::BenchParse four = sim::ParseBenchText("[[board]]\ntype = 211\naddress = 0x320\nambient = [20, 21, 22, 23]\n", "t.toml");
    ASSERT_EQ(four.problems.size(), 1u);
    EXPECT_EQ(four.problems[0].Text(),
              "t.toml:4:11: 'ambient' needs one value per group of eight channels (2 on type 211, whose groups 2 and 3 "
              "cannot be read: their command bytes are the board's standby commands), not 4");
    const sim::BenchConfig two = ConfigOf("[[board]]\ntype = 211\naddress = 0x320\nambient = [20, 21]\n");
    ASSERT_EQ(two.boards.size(), 1u);
    EXPECT_EQ(two.boards[0].firmware.ambient, (std::vector<double>{20.0, 21.0}));
}

class BenchBoards : public BenchFixture {};

TEST_F(BenchBoards, AmbientDegreesBecomeTheTenthsTheBoardSends) {
    // Rounded to the nearest tenth: 19.96 is 200 (0x00C8), not 199.
    sim::Bench& b = Use("[[board]]\ntype = 213\naddress = 0x300\nambient = [23.4, 19.96]\n");
    sim::BoardFirmware& fw = b.Board(0).Firmware();
    EXPECT_EQ(fw.Execute(std::vector<uint8_t>{0x40}), (std::vector<uint8_t>{0x00, 0xEA}));
    EXPECT_EQ(fw.Execute(std::vector<uint8_t>{0x41}), (std::vector<uint8_t>{0x00, 0xC8}));
    sim::Bench& cold = Use("[[board]]\ntype = 213\naddress = 0x300\nambient = -20\n");
    EXPECT_EQ(cold.Board(0).Firmware().Execute(std::vector<uint8_t>{0x41}), (std::vector<uint8_t>{0xFF, 0x38}));
}

TEST_F(BenchBoards, TheBuiltInBenchReadsAsTheDemoShowsIt) {
    Use(sim::BuiltInBench());
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    ASSERT_EQ(SetBoardAttr(1, 321, 0), 1);
    ASSERT_EQ(SetBoardAttr(2, 541, 0x340), 1);
    EXPECT_EQ(GetBoardAdrs(1), (1u << 16) | 3u) << "the card found by scanning";
    for (int32_t slot = 0; slot < 3; ++slot) {
        ResetBoard(slot);
        std::array<double, 16> values{};
        std::array<int16_t, 16> raw{};
        GetAllSensors(slot, values.data());
        DiagFunc1(slot, raw.data());
        EXPECT_EQ(raw[0], 1234);
        EXPECT_EQ(raw[7], 32767);
        EXPECT_EQ(GetFWVersion(slot), 0x0123);
        EXPECT_DOUBLE_EQ(GetAmbientTemp(slot, 1), 22.5);
        EXPECT_EQ(GetFaultFlags(slot), 0u);
    }
}

TEST_F(BenchBoards, TheDocsExampleBuildsAndEveryBoardOnItReads) {
    const sim::BenchParse parse = sim::ParseBenchFile(ExamplePath());
    ASSERT_TRUE(parse.Ok());
    sim::Bench& b = Use(*parse.bench);
    ASSERT_EQ(b.BoardCount(), 3u);
    ASSERT_EQ(b.UnitCount(), 1u);
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    ASSERT_EQ(SetBoardAttr(1, 321, 0), 1) << "the PCI card, found by scanning";
    EXPECT_EQ(GetBoardAdrs(1), (1u << 16) | 4u);
    ASSERT_EQ(SetBoardAttr(2, 541, 0x340), 1);
    for (int32_t slot = 0; slot < 3; ++slot) {
        ResetBoard(slot);
        EXPECT_EQ(GetFaultFlags(slot), 0u) << slot;
    }
    EXPECT_EQ(DiagFunc2(0, 0), 1234);
    EXPECT_EQ(DiagFunc2(2, 7), -1500);
    EXPECT_EQ(GetFWVersion(1), 0x0123);
    // The unit answers in-process at its address, whatever that is.
    const sim::UnitAnswer version = b.Serve(0x7F000002, std::vector<uint8_t>{5, 0, 0x0A, 0x30, 0x75, 0x07});
    ASSERT_TRUE(version.reply);
    EXPECT_EQ(*version.reply, (std::vector<uint8_t>{5, 0, 0x00, 0x01}));
}

TEST_F(BenchBoards, NothingAtAPlaceBehavesAsAnEmptyBus) {
    Use("[[board]]\ntype = 213\naddress = 0x300\n[[board]]\ntype = 321\nbus = 1\nslot = 4\n");
    // A port board where none is: it attaches (registration needs no board)
    // and its reset fails on the 0xFF of the empty bus.
    ASSERT_EQ(SetBoardAttr(0, 212, 0x200), 1);
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0) & (ResetFault | ReplyFault), ResetFault | ReplyFault);
    // A PCI card where none is, or of a type the bus does not hold, is not found.
    EXPECT_EQ(SetBoardAttr(1, 321, (2u << 16) | 4u), 0);
    EXPECT_EQ(GetFaultFlags(1), AttachFault);
    EXPECT_EQ(SetBoardAttr(1, 320, 0), 0);
    EXPECT_EQ(GetFaultFlags(1), AttachFault);
    EXPECT_EQ(SetBoardAttr(1, 321, 0), 1);
}

TEST_F(BenchBoards, WithoutTheDriverEveryLocalBusAttachFailsWithOpenFault) {
    Use("[driver]\ninstalled = false\n[[board]]\ntype = 213\naddress = 0x300\n");
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(0), OpenFault);
}

TEST_F(BenchBoards, TheFileSetsWhatTheBoardAnswers) {
    Use(R"(
[[board]]
type = 213
address = 0x300
firmware = 0x0456
product = 777
status_bit5 = true
gage_cal.2 = { value = 1.25, word = 300 }
calibrate = { word = 1111, value = 2.0 }
)");
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    ResetBoard(0);
    EXPECT_EQ(GetFWVersion(0), 0x0456);
    EXPECT_EQ(GetProductID(0), 777);
    EXPECT_NE(GetStatusFlags(0) & 0x20, 0);
    double value = 0.0;
    int16_t word = 0;
    bench->Board(0).Firmware().GageCalStorage(2, value, word);
    EXPECT_EQ(value, 1.25);
    EXPECT_EQ(word, 300);
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

// A unit of the bench over real UDP on loopback, read by the library's
// IoNet transport: the server hands every datagram to the unit, whose
// signals come back and whose fault schedule decides each one.  The fault
// here is a restart at datagram 2, which ChkIoNetReset reports and which
// costs no reply window; a dropped reply would cost a real one (which
// datagrams the unit drops is decided in UnitFaults, and what a lost reply
// costs the transport is counted on a stepping clock in IoNetMatching).
TEST_F(BenchBoards, AUnitServedOnLoopbackReadsWithItsSignalsAndFaults) {
    platform.UseClock(nullptr);  // sockets wait on the real clock here
    sim::Bench& b = Use(R"(
[[unit]]
type = 431
address = "127.0.0.2"
channel.default = { raw = 250 }
channel.12 = { raw = -77 }
fault = [{ kind = "restart", after_requests = 2 }]
)");
    const auto server = sim::ServeOnLoopback(b.Unit(0), 0);
    ASSERT_TRUE(server->Running());
    ASSERT_EQ(SetBoardAttr(0, 431, server->Address()), 1);
    std::array<int16_t, 16> raw{};
    DiagFunc1(0, raw.data());  // datagram 0: every channel in one read
    EXPECT_EQ(raw[0], 250);
    EXPECT_EQ(raw[12], -77);
    EXPECT_EQ(ChkIoNetReset(0), 0) << "datagram 1";
    EXPECT_EQ(ChkIoNetReset(0), 1) << "datagram 2 finds the unit restarted";
    EXPECT_EQ(ChkIoNetReset(0), 0) << "datagram 3: a restart happens once";
    EXPECT_EQ(b.Unit(0).Module(0).Counters().resets, 1) << "the restart reset the unit's modules";
    EXPECT_EQ(b.Unit(0).Datagrams(), 4) << "the unit decided every datagram the server received";
    EXPECT_EQ(server->RequestCount(), 4u);
    EXPECT_EQ(server->RepliesSent(), 4);
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

}  // namespace
}  // namespace pelmora::test
