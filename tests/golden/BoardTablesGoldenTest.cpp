// The command bytes and sensor codes of every board type, written out here
// as the boards define them and checked against what the factory gives each
// type and against the bytes its boards actually send.  Nothing here is
// read from the library's tables: a wrong entry there must fail here.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pelmora_info.h"
#include "src/board/BoardTypes.h"
#include "tests/bus/BusBench.h"
#include "tests/support/RecordingBoard.h"

namespace pelmora::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Commands = std::vector<Bytes>;
using BoardOp = std::function<void(Board&)>;

constexpr uint8_t None = 0xFF;

// Command bytes by opcode table entry.
enum OpcodeColumn : std::size_t { Standard, Type211, Alternate, OpcodeColumns };
constexpr std::array<std::array<uint8_t, OpcodeColumns>, 20> OpcodeTableEntries{{
    //  std   211   alt
    {0x00, 0x00, 0x00},  //  0 read one channel (the bare channel number)
    {0x10, 0x20, 0x10},  //  1 set sensor type
    {0x20, 0x40, 0x20},  //  2 not consulted
    {0x30, 0x6C, 0x30},  //  3 not consulted
    {0x40, 0x60, 0x40},  //  4 ambient temperature of a group
    {0x50, 0x80, 0x50},  //  5 fail mode of a group
    {0x70, None, 0x70},  //  6 gage tare
    {0x48, 0x64, 0x80},  //  7 50 Hz rejection
    {0x58, 0x68, 0x90},  //  8 read all channels of a group
    {None, None, None},  //  9 not consulted
    {0xE0, 0xC0, 0xE0},  // 10 calibrate
    {0xF0, 0xE0, 0xF0},  // 11 extended command
    {0x80, None, None},  // 12 get gage calibration
    {0x90, None, None},  // 13 set gage calibration
    {0xB0, None, None},  // 14 gage zero
    {0xD0, None, None},  // 15 gage span
    {0x60, 0xA0, 0x60},  // 16 filter
    {0x43, 0x63, 0x43},  // 17 low-power standby on
    {0x42, 0x62, 0x42},  // 18 low-power standby off
    {0xC0, None, None},  // 19 coefficients
}};

// Sensor codes by sensor type.
enum SensorColumn : std::size_t { Codes210, Codes212, Codes211, CodesIoNet, CodesAlt, SensorColumns };
constexpr std::array<std::array<uint8_t, SensorColumns>, 44> SensorCodeEntries{{
    // 210,214,   212,   211,  430,   540..
    //  320..323  213          431    543
    {0x00, 0x00, 0x00, None, 0x00},  //  0
    {0x21, 0x21, 0x15, None, 0x15},  //  1
    {0x00, 0x00, 0x00, 0x00, 0x00},  //  2
    {0x15, 0x21, 0x15, 0x15, 0x15},  //  3
    {0x0E, 0x0E, 0x00, 0x0E, 0x0E},  //  4
    {0x16, 0x16, 0x16, 0x16, 0x16},  //  5
    {0x17, 0x17, 0x17, 0x17, 0x17},  //  6
    {0x0D, 0x0D, 0x0D, 0x0D, 0x0D},  //  7
    {0x01, 0x01, 0x01, 0x01, 0x01},  //  8
    {0x02, 0x02, 0x02, 0x02, 0x02},  //  9
    {0x1B, 0x1B, 0x1B, 0x1B, 0x1B},  // 10
    {0x03, 0x03, 0x03, 0x03, 0x03},  // 11
    {0x1C, 0x1C, 0x1C, 0x1C, 0x1C},  // 12
    {0x04, 0x04, 0x04, 0x04, 0x04},  // 13
    {0x1D, 0x1D, 0x1D, 0x1D, 0x1D},  // 14
    {0x05, 0x05, 0x05, 0x05, 0x05},  // 15
    {0x1E, 0x1E, 0x1E, 0x1E, 0x1E},  // 16
    {0x06, 0x06, 0x06, 0x06, 0x06},  // 17
    {0x1F, 0x1F, 0x1F, 0x1F, 0x1F},  // 18
    {0x07, 0x07, None, 0x07, 0x07},  // 19
    {0x18, 0x18, None, 0x18, 0x18},  // 20
    {0x08, 0x08, None, 0x08, 0x08},  // 21
    {0x19, 0x19, None, 0x19, 0x19},  // 22
    {0x0B, 0x0B, None, 0x0B, 0x0B},  // 23
    {0x1A, 0x1A, None, 0x1A, 0x1A},  // 24
    {0x11, 0x11, 0x11, 0x11, 0x11},  // 25
    {0x0F, 0x0F, None, 0x0F, 0x0F},  // 26
    {0x0A, 0x0A, None, 0x0A, 0x09},  // 27
    {0x14, 0x14, None, 0x14, 0x0A},  // 28
    {0x20, 0x20, None, 0x20, 0x20},  // 29
    {0x0C, 0x0C, None, 0x0C, 0x0C},  // 30
    {0x13, 0x13, 0x13, 0x13, 0x13},  // 31
    {0x22, 0x22, 0x22, 0x22, 0x22},  // 32
    {0x23, 0x23, 0x23, 0x23, 0x23},  // 33
    {0x24, 0x24, 0x24, 0x24, 0x24},  // 34
    {None, None, None, None, None},  // 35
    {0x28, 0x28, None, 0x28, 0x28},  // 36
    {0x29, 0x29, None, 0x29, 0x29},  // 37
    {0x2A, 0x2A, None, 0x2A, 0x2A},  // 38
    {0x2B, 0x2B, None, 0x2B, 0x2B},  // 39
    {0x25, 0x25, None, 0x25, 0x25},  // 40
    {0x2C, 0x2C, None, 0x2C, 0x2C},  // 41
    {0x14, 0x14, None, 0x14, 0x10},  // 42
    {0x14, 0x14, None, 0x14, 0x10},  // 43
}};

enum class Reach : uint8_t { Port, Pci, IoNet };

struct TypeRow {
    int16_t type;
    Reach reach;
    OpcodeColumn opcodes;
    SensorColumn sensorCodes;
    int16_t channels;
    int8_t modules;
};

constexpr TypeRow Types[] = {
    {210, Reach::Port, Standard, Codes210, 8, 1},     {211, Reach::Port, Type211, Codes211, 32, 1},
    {212, Reach::Port, Standard, Codes212, 8, 1},     {213, Reach::Port, Standard, Codes212, 16, 1},
    {214, Reach::Port, Standard, Codes210, 8, 1},     {320, Reach::Pci, Standard, Codes210, 8, 1},
    {321, Reach::Pci, Standard, Codes210, 16, 1},     {322, Reach::Pci, Standard, Codes210, 8, 1},
    {323, Reach::Pci, Standard, Codes210, 16, 1},     {430, Reach::IoNet, Standard, CodesIoNet, 8, 1},
    {431, Reach::IoNet, Standard, CodesIoNet, 16, 2}, {540, Reach::Port, Alternate, CodesAlt, 8, 1},
    {541, Reach::Port, Alternate, CodesAlt, 16, 1},   {542, Reach::Port, Alternate, CodesAlt, 16, 1},
    {543, Reach::Port, Alternate, CodesAlt, 8, 1},
};

uint8_t OpcodeOf(const TypeRow& row, std::size_t entry) { return OpcodeTableEntries[entry][row.opcodes]; }
uint8_t SensorCodeOf(const TypeRow& row, std::size_t sensorType) {
    return SensorCodeEntries[sensorType][row.sensorCodes];
}

// Every type on one bench: port and alternate boards on ports of their
// own, PCI cards in slots of their own, IoNet units at a loopback address
// (attaching one sends nothing).  Slot 0 takes one board at a time.
class GoldenBoardTables : public BusBench {
protected:
    void SetUp() override {
        BusBench::SetUp();
        uint32_t port = 0x200;
        uint32_t slot = 1;
        for (const TypeRow& row : Types) {
            switch (row.reach) {
                case Reach::Port:
                    placed[row.type] = {&AddPortBoard(row.type, port), port};
                    port += 0x10;
                    break;
                case Reach::Pci:
                    placed[row.type] = {&AddPciCard(row.type, bus::PciPlace{1, slot, 0}, 0xC000 + slot * 0x400).firmware,
                                        1u << 16 | slot};
                    ++slot;
                    break;
                case Reach::IoNet: placed[row.type] = {nullptr, 0x7F000001}; break;
            }
        }
    }

    // The board of `row` as the factory builds it, in slot 0.
    Board& Attach(const TypeRow& row) {
        if (attached != row.type) {
            EXPECT_EQ(SetBoardAttr(0, row.type, placed[row.type].address), 1) << row.type;
            attached = row.type;
        }
        return SlotBoard(0);
    }

    // The whole commands that reach a board of `row` while `op` runs on it.
    // Local-bus boards run it as the factory built them, after a reset that
    // clears faults and one-way modes, and the simulated board processor
    // tells what arrived.  IoNet boards run the same command set on a
    // recording board of the type's tables, whose bytes are all one
    // "command" here.
    Commands Received(const TypeRow& row, const BoardOp& op) {
        if (row.reach == Reach::IoNet) {
            RecordingBoard board = RecordingBoard::OfType(row.type);
            op(board);
            return board.Sent().empty() ? Commands{} : Commands{board.Sent()};
        }
        Board& board = Attach(row);
        ResetBoard(0);
        EXPECT_EQ(GetFaultFlags(0), 0u) << row.type;
        sim::BoardFirmware& fw = *placed[row.type].firmware;
        fw.ClearLog();
        op(board);
        EXPECT_EQ(fw.Counters().unknownBytes, 0) << row.type << ": the board was sent a byte that starts no command";
        EXPECT_EQ(fw.Counters().unknownSensorCodes, 0) << row.type << ": the board was sent a code it does not know";
        return fw.Commands();
    }

    struct Placement {
        sim::BoardFirmware* firmware = nullptr;
        uint32_t address = 0;
    };
    std::map<int16_t, Placement> placed;
    int16_t attached = 0;
};

TEST_F(GoldenBoardTables, FactoryGivesEveryTypeItsColumnsAndSizes) {
    std::vector<int16_t> listed;
    for (const BoardTypeInfo& info : AllBoardTypes()) listed.push_back(info.typeCode);
    std::vector<int16_t> expected;
    for (const TypeRow& row : Types) expected.push_back(row.type);
    EXPECT_EQ(listed, expected);

    for (const TypeRow& row : Types) {
        SCOPED_TRACE(row.type);
        const Board& board = Attach(row);
        EXPECT_EQ(board.ChannelCount(), row.channels);
        EXPECT_EQ(board.GroupCount(), row.channels / 8);
        EXPECT_EQ(board.ModuleCount(), row.modules);
        for (std::size_t entry = 0; entry < 20; ++entry) {
            EXPECT_EQ(board.Opcodes()[entry], OpcodeOf(row, entry)) << "opcode entry " << entry;
        }
        for (std::size_t t = 0; t < 44; ++t) {
            EXPECT_EQ(board.SensorCodes()[t], SensorCodeOf(row, t)) << "sensor type " << t;
        }
    }
}

TEST(GoldenNullTables, PlaceholderSupportsNothing) {
    for (uint8_t op : NullOpcodes) EXPECT_EQ(op, None);
    for (uint8_t code : NullSensorCodes) EXPECT_EQ(code, None);
}

// Every sensor type on every board type: the set-sensor-type command with
// the type's code, or nothing where the type has none.
TEST_F(GoldenBoardTables, EverySensorCodeReachesTheBoard) {
    constexpr int16_t Channel = 1;
    for (const TypeRow& row : Types) {
        for (int16_t t = 0; t < 44; ++t) {
            SCOPED_TRACE(::testing::Message() << "type " << row.type << ", sensor type " << t);
            const uint8_t code = SensorCodeOf(row, static_cast<std::size_t>(t));
            const Commands got = Received(row, [&](Board& b) { b.SetSensorType(Channel, t); });
            if (code == None) {
                EXPECT_TRUE(got.empty());
                continue;
            }
            ASSERT_EQ(got.size(), 1u);
            ASSERT_GE(got[0].size(), 2u);
            EXPECT_EQ(got[0][0], OpcodeOf(row, 1) | Channel);
            EXPECT_EQ(got[0][1], code);
        }
    }
}

// Each consulted opcode entry starts the command of its operation (on
// channel 0 and group 0, so nothing is ORed in), or the operation sends
// nothing where the entry is 0xFF.  Entries 0, 2, 3 and 9 start no
// command of their own; the alternate boards do their gage zero, span and
// coefficients without entries 14, 15 and 19.
TEST_F(GoldenBoardTables, EveryConsultedOpcodeStartsItsCommand) {
    struct Use {
        std::size_t entry;
        const char* operation;
        BoardOp op;
        bool alternateHasItsOwn;
    };
    const Use uses[] = {
        {1, "SetSensorType", [](Board& b) { b.SetSensorType(0, 2); }, false},
        {4, "GetAmbientTemp", [](Board& b) { b.GetAmbientTemp(0); }, false},
        {5, "SetFailMode", [](Board& b) { b.SetFailMode(0, true); }, false},
        {6, "SetGageTare", [](Board& b) { b.SetGageTare(0); }, false},
        {7, "SetReject50Hz", [](Board& b) { b.SetReject50Hz(); }, false},
        {8, "ReadAllChannels", [](Board& b) { b.ReadAllChannels(); }, false},
        {10, "Calibrate", [](Board& b) { b.Calibrate(0, 1, 0.0); }, false},
        {11, "GetFWVersion", [](Board& b) { b.GetFWVersion(); }, false},
        {12, "GetGageCal",
         [](Board& b) {
             double value = 0;
             int16_t word = 0;
             b.GetGageCal(0, value, word);
         },
         false},
        {13, "SetGageCal", [](Board& b) { b.SetGageCal(0, 1.0, 5); }, false},
        {14, "SetGageZero", [](Board& b) { b.SetGageZero(0); }, true},
        {15, "SetGageSpan", [](Board& b) { b.SetGageSpan(0, 100); }, true},
        {16, "SetFilter", [](Board& b) { b.SetFilter(0, 3); }, false},
        {17, "SetLoPwrStandby(on)", [](Board& b) { b.SetLoPwrStandby(true); }, false},
        {18, "SetLoPwrStandby(off)", [](Board& b) { b.SetLoPwrStandby(false); }, false},
        {19, "SetCoefficients", [](Board& b) { b.SetCoefficients(0, 1.0, 2.0, 3.0); }, true},
    };
    for (const TypeRow& row : Types) {
        for (const Use& use : uses) {
            if (use.alternateHasItsOwn && row.opcodes == Alternate) continue;
            SCOPED_TRACE(::testing::Message() << "type " << row.type << ", " << use.operation);
            const uint8_t op = OpcodeOf(row, use.entry);
            const Commands got = Received(row, use.op);
            if (op == None) {
                EXPECT_TRUE(got.empty());
            } else {
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(got[0][0], op);
            }
        }
    }
}

// The table applications read (pelmora_info.h, which the tool and Python
// use too) holds the same types as the rows above, which the library's own
// table is held to: neither can change without the other.
TEST(GoldenInfoHeader, HoldsTheSameBoardTypes) {
    std::size_t count = 0;
    const pelmora_board_type* header = pelmora_board_types(&count);
    ASSERT_EQ(count, std::size(Types));
    for (std::size_t i = 0; i < count; ++i) {
        const TypeRow& row = Types[i];
        SCOPED_TRACE(row.type);
        EXPECT_EQ(header[i].type, row.type);
        EXPECT_EQ(header[i].channels, row.channels);
        EXPECT_EQ(header[i].modules, row.modules);
        // Types 540 to 543 are port boards with the alternate command set.
        const pelmora_board_kind kind = row.reach == Reach::Pci     ? PELMORA_KIND_PCI
                                        : row.reach == Reach::IoNet ? PELMORA_KIND_NETWORK
                                        : row.type >= 540           ? PELMORA_KIND_ALTERNATE
                                                                    : PELMORA_KIND_PORT;
        EXPECT_EQ(header[i].kind, kind);
    }
}

}  // namespace
}  // namespace pelmora::test
