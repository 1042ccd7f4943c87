// Every local-bus type attaches on the bench and answers every export.
#include <array>
#include <vector>

#include "tests/bus/BusBench.h"
#include "src/board/BoardTypes.h"
#include "src/convert/SensorTypeTable.h"

namespace pelmora::test {
namespace {

class EveryLocalBusType : public BusBench, public ::testing::WithParamInterface<int16_t> {
protected:
    // Places a board or card of the type and attaches it to slot 0.
    sim::BoardFirmware& AttachAndReset() {
        const BoardTypeInfo& info = *FindBoardType(GetParam());
        sim::BoardFirmware* fw = nullptr;
        if (info.kind == BoardKind::Pci) {
            fw = &AddPciCard(GetParam(), bus::PciPlace{1, 5, 0}, 0xD000).firmware;
            address = 1u << 16 | 5;
        } else {
            fw = &AddPortBoard(GetParam(), 0x300);
            address = 0x300;
        }
        EXPECT_EQ(SetBoardAttr(0, GetParam(), address), 1);
        ResetBoard(0);
        return *fw;
    }
    uint32_t address = 0;
};

TEST_P(EveryLocalBusType, AnswersEveryExport) {
    const BoardTypeInfo& info = *FindBoardType(GetParam());
    const bool standardGage = (*info.opcodes)[OpGetGageCal] != Unsupported;
    sim::BoardFirmware& fw = AttachAndReset();
    ASSERT_EQ(GetFaultFlags(0), 0u);
    const std::size_t channels = static_cast<std::size_t>(info.channelCount);

    EXPECT_EQ(GetBoardAdrs(0), address);
    fw.Update([&](sim::BoardSettings& s) { s.firmwareVersion = 0x0207; });
    EXPECT_EQ(GetFWVersion(0), 0x0207);
    EXPECT_EQ(GetProductID(0), GetParam());

    SetSensorType(0, 1, 5);
    EXPECT_EQ(fw.Channel(1).sensorCode, (*info.sensorCodes)[5]);
    std::vector<int16_t> raw(channels);
    for (std::size_t ch = 0; ch < channels; ++ch) {
        raw[ch] = static_cast<int16_t>(static_cast<int>(ch) * 517 - 3000);
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(static_cast<int>(ch)) = raw[ch]; });
    }
    std::vector<double> values(channels, -99.0);
    GetAllSensors(0, values.data());
    for (std::size_t ch = 0; ch < channels; ++ch) {
        EXPECT_DOUBLE_EQ(values[ch], ConvertToUnits(ch == 1 ? int16_t{5} : int16_t{2}, raw[ch])) << ch;
    }
    std::vector<int16_t> counts(channels);
    DiagFunc1(0, counts.data());
    EXPECT_EQ(counts, raw);
    EXPECT_DOUBLE_EQ(GetSensorData(0, 1), raw[1] * 0.02);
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

INSTANTIATE_TEST_SUITE_P(Types, EveryLocalBusType,
                         ::testing::Values(210, 211, 212, 213, 214, 320, 321, 322, 323, 540, 541, 542, 543));

}  // namespace
}  // namespace pelmora::test
