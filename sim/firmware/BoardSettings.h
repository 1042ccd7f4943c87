// What a bench (or a test) sets on a simulated board processor: the values
// it answers with, its timing in status reads, its faults, and the hooks
// that drive it from outside.  The firmware keeps them here and changes
// them only where the board itself would (a gage calibration write); a
// bench changes them through BoardFirmware::Update, under the board's lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sim/firmware/FirmwareFloat.h"
#include "sim/firmware/FirmwareTables.h"

namespace pelmora::sim {

enum class FirmwareFault : uint8_t {
    None,
    NoBoard,           // nothing answers: every read gives 0xFF, writes are lost
    StuckLow,          // every read gives 0x00, writes are lost
    SlowReady,         // the ready bit does not come back within any wait
    SlowReply,         // replies are made but the reply bit does not come within any wait
    ResetNeverClears,  // a reset stays in progress
    ResetIgnored,      // a control write is lost: no reset, no busy bit
};

// One channel's gage calibration storage, as the board holds it.
struct GageCalRecord {
    FirmwareFloatBytes value{};
    uint16_t word = 0;
};

// Fixed answers of Calibrate; without them the board echoes the count.
struct CalibrateAnswer {
    int16_t word = 0;
    double value = 0.0;
};

struct BoardSettings {
    static constexpr uint32_t DefaultResetDuration = 2;  // status reads that show the reset

    // Raw counts sampled at each reading: called with the first channel a
    // read command covers and its counts as rawCounts holds them, which
    // the source may replace.  Called under the board's lock: it must not
    // call back into the board.
    using CountSource = std::function<void(int firstChannel, std::span<int16_t> counts)>;
    // The fault in force, asked before every access with the number of
    // commands the board has completed (BoardFirmware::CommandsCompleted);
    // None leaves `fault`.  Called under the board's lock.
    using FaultSchedule = std::function<FirmwareFault(int64_t commandsCompleted)>;
    // Called with every whole command the board receives, as it receives
    // it (the simulated library's bench log), under the board's lock.
    using CommandWatcher = std::function<void(std::span<const uint8_t> command)>;

    std::array<int16_t, MaxFirmwareChannels> rawCounts{};
    std::array<int16_t, MaxFirmwareGroups> ambientTenths{};  // tenths of a degree, per group
    int16_t firmwareVersion = 0x0100;
    int16_t productId = 0;  // the board's type code unless a bench says otherwise
    bool statusBit5 = false;
    uint8_t statusLowBits = 0;  // only 0x0F of it shows
    std::array<GageCalRecord, MaxFirmwareChannels> gageCal{};
    bool gageCalWritable = true;  // false: gage calibration writes do not stick
    std::optional<CalibrateAnswer> calibrateAnswer;
    // Reply bytes of an extended-command function other than 04, 05, 08.
    std::array<std::vector<uint8_t>, 256> diagnosticReplies{};
    FirmwareFault fault = FirmwareFault::None;
    uint32_t readyDelay = 0;  // status reads after each command byte / mailbox command
    uint32_t replyDelay = 0;  // status reads after each reply made
    uint32_t resetDuration = DefaultResetDuration;
    CountSource countSource;
    FaultSchedule faultSchedule;
    CommandWatcher commandWatcher;

    // By channel, group and function number; a number beyond every board's
    // throws std::out_of_range.  One beyond this board's but within 32
    // channels is kept and never shows.
    int16_t& RawCount(int channel) { return rawCounts.at(Index(channel)); }
    int16_t& AmbientTenths(int group) { return ambientTenths.at(Index(group)); }
    std::vector<uint8_t>& DiagnosticReply(uint8_t function) { return diagnosticReplies[function]; }
    void StoreGageCal(int channel, double value, int16_t word) {
        gageCal.at(Index(channel)) = GageCalRecord{ToFirmwareFloat(value), static_cast<uint16_t>(word)};
    }

private:
    static std::size_t Index(int number) { return number < 0 ? SIZE_MAX : static_cast<std::size_t>(number); }
};

}  // namespace pelmora::sim
