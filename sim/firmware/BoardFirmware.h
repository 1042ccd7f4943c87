// One simulated board processor behind the two-port interface.
//
// The library talks to a board through two ports: the data port carries
// command bytes in and reply bytes out one at a time; the status port says
// when the board takes a command byte (0x80), when a reply byte waits
// (0x40) and when a reset is in progress (0x10); a write to the control
// port starts a reset.  PCI cards run the same processor behind a mailbox:
// a whole command at once, the reply read from an area and acknowledged.
//
// The firmware parses commands byte by byte under the command set of its
// board type (table column and channel count from the type code), answers
// from bench settings (raw count per channel, ambient temperature per
// group, identity words, gage calibration storage), keeps what it was told
// (sensor codes, filters, fail masks, modes, coefficients, span, tare ...)
// so that tests can check what arrived, and can be given faults.
//
// Timing is counted in status reads, never in real time: a delay of n
// means the next n status reads show the bit clear.  A test with a stepping
// clock then knows exactly how long the library waited, and a real-clock
// test still ends as soon as the library gives up.
//
// A bench can also drive the board from outside: a source of raw counts
// sampled at every reading (moving signals), and a fault schedule asked at
// every access (faults that start and end at given times or command counts).
//
// Every member locks: an IoNet unit may drive its modules on a thread of
// its own while a test adjusts the bench.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/firmware/BoardSettings.h"
#include "sim/firmware/FirmwareCommandSet.h"
#include "sim/firmware/FirmwareFloat.h"
#include "sim/base/Mutex.h"

namespace pelmora::sim {

// What the board was last told for one channel (power-on values after a reset).
struct ChannelSetup {
    uint8_t sensorCode = 0;
    bool hasSensorParams = false;             // alternate set: parameters came with the code
    std::array<int16_t, 3> sensorParams{};    // gain multiplier, mantissa, 350; or three coefficients
    uint8_t filter = 0;
    std::array<double, 3> coefficients{};     // standard set, decoded floats
    int16_t span = 0;
    int16_t tareValue = 0;                    // alternate set: the value the tare carried
    int tareCount = 0;
    int zeroCount = 0;
};

struct BoardModes {
    bool reject50Hz = false;
    bool hiSpeed = false;
    bool lowPower = false;
};

struct CalibrateRequest {
    int channel = -1;  // -1: none since the last reset
    uint8_t mode = 0;
    int16_t count = 0;
};

struct DiagnosticRequest {
    int channel = -1;  // -1: none
    uint8_t function = 0;
    uint8_t parameter = 0;
};

struct FirmwareCounters {
    int resets = 0;               // resets started by a control write
    int unknownBytes = 0;         // first bytes that name no command
    int unknownSensorCodes = 0;   // sensor set-ups with a code that names no sensor type of this board
    int protocolViolations = 0;   // data written while not ready, read while no reply waited
    int incompleteCommands = 0;   // mailbox commands cut short
    int64_t statusReads = 0;
    int64_t dataWrites = 0;
    int64_t dataReads = 0;
};

class BoardFirmware {
public:
    static constexpr uint32_t Forever = std::numeric_limits<uint32_t>::max();

    // `typeCode` must be a board type of the firmware tables; `channelCount` (if given)
    // overrides the type's count, e.g. 8 for one module of a 431 unit.
    explicit BoardFirmware(int16_t typeCode);
    BoardFirmware(int16_t typeCode, int16_t channelCount);

    // Two-port interface.
    uint8_t ReadData();
    void WriteData(uint8_t value);
    uint8_t ReadStatus();
    void WriteControl(uint8_t value);

    // Mailbox interface: runs the bytes of one command area as whole
    // commands (a command cut short is dropped and counted), replacing the
    // reply; the reply bit shows as on the ports.
    void RunCommand(std::span<const uint8_t> bytes);
    uint8_t ReplyByte(std::size_t index);
    void AcknowledgeReply();
    // Runs whole commands and hands back their reply at once, without the
    // handshake (an IoNet unit talking to its module).  A board that is not
    // there answers nothing.
    std::vector<uint8_t> Execute(std::span<const uint8_t> bytes);

    // Bench settings: `change` runs on them under the board's lock, so
    // that a bench can set several at once while the board serves.  It
    // must not call back into the board.  A fault set here takes effect at
    // once (a reset under way that must never clear stays under way).
    template <class Change>
    void Update(Change&& change) {
        std::lock_guard lock(mutex);
        change(settings);
        Updated();
    }

    // Read-back.
    int16_t TypeCode() const { return typeCode; }
    int16_t ChannelCount() const { return channelCount; }
    // Groups 0 to n - 1 answer an ambient temperature read (see FirmwareCommandSet).
    int16_t AmbientGroups() const { return commandSet.AmbientGroups(); }
    ChannelSetup Channel(int channel) const;
    uint8_t FailMask(int group) const;
    BoardModes Modes() const;
    void GageCalStorage(int channel, double& value, int16_t& word) const;
    CalibrateRequest LastCalibrate() const;
    DiagnosticRequest LastDiagnostic() const;
    std::vector<std::vector<uint8_t>> Commands() const;  // every whole command, in order
    FirmwareCounters Counters() const;
    // Whole commands received since construction (ClearLog leaves it), less
    // the last one while its reply has not been read out: a command counts
    // once the board is done with it.
    int64_t CommandsCompleted() const;
    void ClearLog();

private:
    FirmwareFault Fault() const { return scheduled != FirmwareFault::None ? scheduled : settings.fault; }
    void Updated();
    bool Absent() const { return Fault() == FirmwareFault::NoBoard || Fault() == FirmwareFault::StuckLow; }
    uint8_t AbsentValue() const { return Fault() == FirmwareFault::NoBoard ? 0xFF : 0x00; }
    // Asks the fault schedule (if any) which fault is in force now.
    void FollowSchedule();
    void HoldResetIfNeverClears();
    int64_t Completed() const { return commandsReceived - (reply.empty() ? 0 : 1); }
    void Sample(int firstChannel, std::span<int16_t> counts);
    bool Ready() const;
    bool ReplyVisible() const;
    void Accept(uint8_t value);
    void Interpret(std::span<const uint8_t> command);
    void PowerOnState();
    void PushBE16(uint16_t v);
    void PushLE16(uint16_t v);

    mutable base::Mutex mutex;
    int16_t typeCode;
    int16_t channelCount;
    int16_t groupCount;
    uint8_t defaultSensorCode;
    FirmwareCommandSet commandSet;

    std::vector<uint8_t> partial;   // the command being received
    std::deque<uint8_t> reply;      // reply bytes not yet read
    uint32_t readyHold = 0;
    uint32_t replyHold = 0;
    uint32_t resetRemaining = 0;

    FirmwareFault scheduled = FirmwareFault::None;
    int64_t commandsReceived = 0;
    BoardSettings settings;

    std::array<ChannelSetup, MaxFirmwareChannels> setup{};
    std::array<uint8_t, MaxFirmwareGroups> failMasks{};
    BoardModes modes;
    CalibrateRequest lastCalibrate;
    DiagnosticRequest lastDiagnostic;

    std::vector<std::vector<uint8_t>> log;
    FirmwareCounters counters;
};

}  // namespace pelmora::sim
