#include "sim/firmware/FirmwareTables.h"

#include <initializer_list>

namespace pelmora::sim {

namespace {

using enum FirmwareCommand;

// The three generations of board processor.  The standard one runs on the
// port, PCI and IoNet boards alike; type 211 has a command map of its own
// and no gage commands; the alternate one (540..543) has its own bytes for
// 50 Hz rejection and the group read, and does gage work through sensor
// set-up and tare instead.
constexpr CommandByte StandardCommands[] = {
    {ReadChannel, 0x00}, {SetSensorType, 0x10}, {AmbientTemp, 0x40}, {FailMode, 0x50},
    {GageTare, 0x70},    {Reject50Hz, 0x48},    {ReadGroup, 0x58},   {Calibrate, 0xE0},
    {Extended, 0xF0},    {GetGageCal, 0x80},    {SetGageCal, 0x90},  {GageZero, 0xB0},
    {GageSpan, 0xD0},    {Filter, 0x60},        {LowPowerOn, 0x43},  {LowPowerOff, 0x42},
    {Coefficients, 0xC0},
};

constexpr CommandByte Type211Commands[] = {
    {ReadChannel, 0x00}, {SetSensorType, 0x20}, {AmbientTemp, 0x60}, {FailMode, 0x80},
    {Reject50Hz, 0x64},  {ReadGroup, 0x68},     {Calibrate, 0xC0},   {Extended, 0xE0},
    {Filter, 0xA0},      {LowPowerOn, 0x63},    {LowPowerOff, 0x62},
};

constexpr CommandByte AlternateCommands[] = {
    {ReadChannel, 0x00}, {SetSensorType, 0x10}, {AmbientTemp, 0x40}, {FailMode, 0x50},
    {GageTare, 0x70},    {Reject50Hz, 0x80},    {ReadGroup, 0x90},   {Calibrate, 0xE0},
    {Extended, 0xF0},    {Filter, 0x60},        {LowPowerOn, 0x43},  {LowPowerOff, 0x42},
};

// Sensor codes by sensor type, ten a line: types 0..9, 10..19, 20..29,
// 30..39, 40..43.
constexpr SensorCodeColumn Codes210{
    0x00, 0x21, 0x00, 0x15, 0x0E, 0x16, 0x17, 0x0D, 0x01, 0x02,
    0x1B, 0x03, 0x1C, 0x04, 0x1D, 0x05, 0x1E, 0x06, 0x1F, 0x07,
    0x18, 0x08, 0x19, 0x0B, 0x1A, 0x11, 0x0F, 0x0A, 0x14, 0x20,
    0x0C, 0x13, 0x22, 0x23, 0x24, 0xFF, 0x28, 0x29, 0x2A, 0x2B,
    0x25, 0x2C, 0x14, 0x14,
};

constexpr SensorCodeColumn Codes211{
    0x00, 0x15, 0x00, 0x15, 0x00, 0x16, 0x17, 0x0D, 0x01, 0x02,
    0x1B, 0x03, 0x1C, 0x04, 0x1D, 0x05, 0x1E, 0x06, 0x1F, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0x13, 0x22, 0x23, 0x24, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF,
};

struct CodeChange {
    std::size_t sensorType;
    uint8_t code;
};

constexpr SensorCodeColumn Except(SensorCodeColumn column, std::initializer_list<CodeChange> changes) {
    for (const CodeChange& c : changes) column[c.sensorType] = c.code;
    return column;
}

// The other generations' columns differ from 210's in a few entries only.
constexpr SensorCodeColumn Codes212 = Except(Codes210, {{3, 0x21}});
constexpr SensorCodeColumn CodesIoNet = Except(Codes210, {{0, NoSensorCode}, {1, NoSensorCode}});
constexpr SensorCodeColumn CodesAlternate =
    Except(Codes210, {{1, 0x15}, {27, 0x09}, {28, 0x0A}, {42, 0x10}, {43, 0x10}});

constexpr FirmwareModel Models[] = {
    {210, 8, 1, StandardCommands, &Codes210, false},
    {211, 32, 1, Type211Commands, &Codes211, false},
    {212, 8, 1, StandardCommands, &Codes212, false},
    {213, 16, 1, StandardCommands, &Codes212, false},
    {214, 8, 1, StandardCommands, &Codes210, false},
    {320, 8, 1, StandardCommands, &Codes210, false},
    {321, 16, 1, StandardCommands, &Codes210, false},
    {322, 8, 1, StandardCommands, &Codes210, false},
    {323, 16, 1, StandardCommands, &Codes210, false},
    {430, 8, 1, StandardCommands, &CodesIoNet, false},
    {431, 16, 2, StandardCommands, &CodesIoNet, false},
    {540, 8, 1, AlternateCommands, &CodesAlternate, true},
    {541, 16, 1, AlternateCommands, &CodesAlternate, true},
    {542, 16, 1, AlternateCommands, &CodesAlternate, true},
    {543, 8, 1, AlternateCommands, &CodesAlternate, true},
};

}  // namespace

const FirmwareModel* FindFirmwareModel(int16_t typeCode) {
    for (const FirmwareModel& model : Models) {
        if (model.typeCode == typeCode) return &model;
    }
    return nullptr;
}

}  // namespace pelmora::sim
