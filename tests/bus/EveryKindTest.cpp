// Every local-bus type attaches on the bench and answers every export.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/bus/BusBench.h"

namespace pelmora::test {
namespace {

// What each local-bus type is, as its data sheet row gives it.
struct LocalBusType {
    int16_t type;
    bool pci;
    std::size_t channels;
    uint8_t codeOfType3;  // the board's byte for sensor type 3: two kinds of board differ in it
    bool gageCommands;    // whether the type has the standard gage calibration commands
};

void PrintTo(const LocalBusType& t, std::ostream* os) { *os << t.type; }

constexpr LocalBusType LocalBusTypes[] = {
    {210, false, 8, 0x15, true},  {211, false, 32, 0x15, false}, {212, false, 8, 0x21, true},
    {213, false, 16, 0x21, true}, {214, false, 8, 0x15, true},   {320, true, 8, 0x15, true},
    {321, true, 16, 0x15, true},  {322, true, 8, 0x15, true},    {323, true, 16, 0x15, true},
    {540, false, 8, 0x15, false}, {541, false, 16, 0x15, false}, {542, false, 16, 0x15, false},
    {543, false, 8, 0x15, false},
};

// The counts the channels report and what they read as: channel 1 at
// sensor type 3 (0.0002 per count), every other one at type 2 (0.0005).
struct Reading {
    int16_t raw;
    double units;
};
constexpr Reading Readings[32] = {
    {-3000, -1.5},   {-2483, -0.4966}, {-1966, -0.983},  {-1449, -0.7245}, {-932, -0.466},   {-415, -0.2075},
    {102, 0.051},    {619, 0.3095},    {1136, 0.568},    {1653, 0.8265},   {2170, 1.085},    {2687, 1.3435},
    {3204, 1.602},   {3721, 1.8605},   {4238, 2.119},    {4755, 2.3775},   {5272, 2.636},    {5789, 2.8945},
    {6306, 3.153},   {6823, 3.4115},   {7340, 3.67},     {7857, 3.9285},   {8374, 4.187},    {8891, 4.4455},
    {9408, 4.704},   {9925, 4.9625},   {10442, 5.221},   {10959, 5.4795},  {11476, 5.738},   {11993, 5.9965},
    {12510, 6.255},  {13027, 6.5135},
};

class EveryLocalBusType : public BusBench, public ::testing::WithParamInterface<LocalBusType> {
protected:
    // Places a board or card of the type and attaches it to slot 0.
    sim::BoardFirmware& AttachAndReset() {
        const LocalBusType& t = GetParam();
        sim::BoardFirmware* fw = nullptr;
        if (t.pci) {
            fw = &AddPciCard(t.type, bus::PciPlace{1, 5, 0}, 0xD000).firmware;
            address = 1u << 16 | 5;
        } else {
            fw = &AddPortBoard(t.type, 0x300);
            address = 0x300;
        }
        EXPECT_EQ(SetBoardAttr(0, t.type, address), 1);
        ResetBoard(0);
        return *fw;
    }
    uint32_t address = 0;
};

TEST_P(EveryLocalBusType, AnswersEveryExport) {
    const LocalBusType& t = GetParam();
    const bool standardGage = t.gageCommands;
    sim::BoardFirmware& fw = AttachAndReset();
    ASSERT_EQ(GetFaultFlags(0), 0u);
    const std::size_t channels = t.channels;

    EXPECT_EQ(GetBoardAdrs(0), address);
    fw.Update([&](sim::BoardSettings& s) { s.firmwareVersion = 0x0207; });
    EXPECT_EQ(GetFWVersion(0), 0x0207);
    EXPECT_EQ(GetProductID(0), t.type);

    SetSensorType(0, 1, 3);
    EXPECT_EQ(fw.Channel(1).sensorCode, t.codeOfType3);
    std::vector<int16_t> raw(channels);
    for (std::size_t ch = 0; ch < channels; ++ch) {
        raw[ch] = Readings[ch].raw;
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(static_cast<int>(ch)) = raw[ch]; });
    }
    std::vector<double> values(channels, -99.0);
    GetAllSensors(0, values.data());
    for (std::size_t ch = 0; ch < channels; ++ch) EXPECT_DOUBLE_EQ(values[ch], Readings[ch].units) << ch;
    std::vector<int16_t> counts(channels);
    DiagFunc1(0, counts.data());
    EXPECT_EQ(counts, raw);
    EXPECT_DOUBLE_EQ(GetSensorData(0, 1), -0.4966);
    EXPECT_EQ(DiagFunc2(0, static_cast<int32_t>(channels - 1)), raw[channels - 1]);
    EXPECT_DOUBLE_EQ(DiagFunc0(0, 5, 100), 2.0);

    fw.Update([&](sim::BoardSettings& s) { s.AmbientTenths(0) = 231; });
    EXPECT_DOUBLE_EQ(GetAmbientTemp(0, 0), 23.1);

    SetFilter(0, 0, 6);
    SetFailMode(0, 0, 1);
    EXPECT_EQ(fw.Channel(0).filter, 6);
    EXPECT_EQ(fw.FailMask(0), 0xFF);

    SetReject50Hz(0);
    SetHiSpeedMode(0);
    SetLoPwrStandby(0, 1);
    const sim::BoardModes modes = fw.Modes();
    EXPECT_TRUE(modes.reject50Hz && modes.hiSpeed && modes.lowPower);
    EXPECT_EQ(GetStatusFlags(0), 0x80 | 0x0E00);

    fw.Update([&](sim::BoardSettings& s) { s.DiagnosticReply(0x31) = {9, 8}; });
    std::array<uint8_t, 2> diag{};
    Diagnostic(0, 0, 0x31, 0, 2, diag.data());
    EXPECT_EQ(diag, (std::array<uint8_t, 2>{9, 8}));

    SetSensorType(0, 2, 0);
    EXPECT_EQ(Calibrate(0, 2, 3, 1.5), 1500.0);
    EXPECT_EQ(fw.LastCalibrate().count, 1500);

    double value = -1;
    int16_t word = -1;
    SetGageCal(0, 3, 2.0, 0x55);
    GetGageCal(0, 3, &value, &word);
    EXPECT_EQ(value, standardGage ? 2.0 : 0.0);
    EXPECT_EQ(word, standardGage ? 0x55 : 0);

    EXPECT_EQ(ChkIoNetReset(0), 0);
    EXPECT_EQ(GetIoNetVersion(0), 0);
    driver.ResetCounts();
    SetIoNetTimeout(0, 500);
    EXPECT_EQ(driver.Counts().Transfers(), 0);

    EXPECT_EQ(GetFaultFlags(0), 0u);
    const sim::FirmwareCounters fc = fw.Counters();
    EXPECT_EQ(fc.unknownBytes, 0);
    EXPECT_EQ(fc.protocolViolations, 0);
    EXPECT_EQ(fc.incompleteCommands, 0);

    ResetBoard(0);
    EXPECT_EQ(GetStatusFlags(0), 0x80);
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Types, EveryLocalBusType, ::testing::ValuesIn(LocalBusTypes),
                         [](const ::testing::TestParamInfo<LocalBusType>& row) {
                             return std::to_string(row.param.type);
                         });

}  // namespace
}  // namespace pelmora::test
